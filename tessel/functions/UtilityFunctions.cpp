#include "UtilityFunctions.h"

namespace tessel {

QString test()
{
    return QStringLiteral("OK");
}

} // namespace tessel
