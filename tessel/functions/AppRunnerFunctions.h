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

} // namespace tessel
