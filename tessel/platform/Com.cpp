/*
 * Tracks nested COM initialisation with a plain counter.
 */
#include "Com.h"

namespace {

thread_local int initDepth = 0;

} // namespace

HRESULT CoInitialize(LPVOID pvReserved)
{
    (void)pvReserved;
    // S_FALSE also means success, so nested calls need their own CoUninitialize.
    return ++initDepth == 1 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (initDepth > 0)
        --initDepth;
}

namespace platform {

int comInitDepth()
{
    return initDepth;
}

} // namespace platform
