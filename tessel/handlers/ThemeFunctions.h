#pragma once

#include "host/js/HostJsTypes.h"

namespace tessel {

class KJSCallbackRef;

// JavaScript entries of the theme subscriptions.
void onThemeChange(KJSCallbackRef& callback);
void offThemeChange(const HostJsCallContext& context);

} // namespace tessel
