#pragma once

#include "JsNativeFunction.h"

#include <vector>

namespace tessel {

// The rows of the "Extension" function table, in registration order. Defined where the module
// is put together, so the bridge needs no knowledge of the subsystems behind the rows.
const std::vector<JsFunctionRow>& jsFunctionRows();

} // namespace tessel
