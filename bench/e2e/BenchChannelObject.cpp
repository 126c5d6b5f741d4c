/*
 * Passes the page's batch report on to C++ listeners as a signal.
 */
#include "BenchChannelObject.h"

void BenchChannelObject::done(const QString& kind, double milliseconds)
{
    emit batchDone(kind, milliseconds);
}
