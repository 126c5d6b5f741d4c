#pragma once

#include "KJSCallbackRef.h"

#include <QString>

namespace tessel {

// Hands one JSON text to the page's function through the JS core's invoker. Nothing is called
// for an empty or null function, or when there is no JS core. Returns whether a call was made.
bool callPageFunction(const KJSCallbackRef& callback, const QString& jsonText);

} // namespace tessel
