#pragma once

#include <QString>

namespace tessel {

// A probe that always answers "OK".
QString test();

} // namespace tessel
