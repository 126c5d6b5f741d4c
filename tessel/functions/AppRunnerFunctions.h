#pragma once

#include "jsapi/JsNativeFunction.h"

#include <QString>

namespace tessel {

// {"appStatus": bool}: whether the host's app manager knows the app id.
QString getAppStatus(JsLenientString appId);
// {"appRunStatus": bool}: whether the start request was handed to the host's app runner.
QString runApp(JsLenientString appId);
// {"appRunStatus": bool}: whether the app-center delegate did not refuse the request.
QString runAppByCallChain(JsLenientString appId);

// The meta type "QSharedPointer<HostAppContext>" with Qt's conversion to QObject*, registered
// once per process. The conversion object is a static of this module, so the conversion goes
// again when the module unloads.
int appContextPointerMetaType();

} // namespace tessel
