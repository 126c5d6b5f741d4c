/*
 * Keeps one scale factor that all callers share.
 */
#include "host/ui/HostStyle.h"

namespace {
double currentScaleFactor = 1.0;
}

double HostStyle::scaleFactor()
{
    return currentScaleFactor;
}

void HostStyle::setScaleFactor(double factor)
{
    if (factor > 0)
        currentScaleFactor = factor;
}

QSize HostStyle::scaleSize(const QSize& size)
{
    // The fraction is cut off: 15 at 1.5 gives 22.
    return QSize(int(scale(size.width())), int(scale(size.height())));
}
