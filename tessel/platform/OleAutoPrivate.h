#pragma once

// Helpers shared by the OLE Automation sources of the platform layer; not exported.

#include "OleAuto.h"

namespace platform::detail {

// Allocates a BSTR of `byteCount` bytes copied from `bytes` (zeroed when null), honouring the
// allocation fault hook. Null when the allocation fails or the length is out of range.
BSTR allocStringBytes(const void* bytes, UINT byteCount);

// Duplicates `source` with its exact byte length into `*copy`; a null BSTR copies as null.
// False when the allocation fails.
bool duplicateString(BSTR source, BSTR* copy);

// True when `vt` is a type a VARIANT may hold (with the VT_ARRAY and VT_BYREF modifiers).
bool isValidVariantType(VARTYPE vt);

// The bytes a value of the plain type `vt` (no modifiers) takes where it is stored by value: 0
// for VT_VARIANT, which callers size themselves, and for types without a value of fixed size.
ULONG fixedValueBytes(VARTYPE vt);

} // namespace platform::detail
