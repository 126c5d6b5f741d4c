/*
 * Embeds the file version 1, 2, 3, 4 in its module.
 */
#include "platform/Version.h"

PLATFORM_EMBED_FILE_VERSION(1, 2, 3, 4)
