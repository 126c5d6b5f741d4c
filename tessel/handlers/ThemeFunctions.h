#pragma once

#include "host/HostJsTypes.h"

namespace tessel {

class KJSCallbackRef;

// JavaScript entries of the theme subscriptions.
void onThemeChange(KJSCallbackRef& callback);
void offThemeChange(const HostJsCallContext& context);

} // namespace tessel
