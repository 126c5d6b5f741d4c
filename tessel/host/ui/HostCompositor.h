#pragma once

#include "host/base/HostSdkGlobal.h"

// Whether the window system composes see-through windows over what lies below them. On X11 that
// takes a compositing manager, which owns the selection _NET_WM_CM_S<screen> while it runs;
// without one, the transparent pixels of a translucent window reach the screen as black.
class SXSDK_EXPORT HostCompositor
{
public:
    // Asks the window system afresh: a compositor may start or stop at any time. True on
    // window systems other than X11, which compose (or, offscreen, have no screen at all).
    static bool isRunning();
};
