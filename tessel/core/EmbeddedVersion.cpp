// The module's file version, read back through the version-information functions. Only the
// module links this file, so the unit tests' executables carry no version of their own.

#include "platform/Version.h"

PLATFORM_EMBED_FILE_VERSION(TESSEL_VERSION_MAJOR, TESSEL_VERSION_MINOR, TESSEL_VERSION_PATCH,
                            TESSEL_VERSION_TWEAK)
