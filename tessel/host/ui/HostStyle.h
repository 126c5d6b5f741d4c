#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QSize>

// DPI scaling of device-independent lengths by the factor the host sets (1.0 by default).
class SXSDK_EXPORT HostStyle
{
public:
    static double scaleFactor();
    static void setScaleFactor(double factor);
    static double scale(double length) { return length * scaleFactor(); }
    static QSize scaleSize(const QSize& size);
};
