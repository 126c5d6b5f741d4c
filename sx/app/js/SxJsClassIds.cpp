/*
 * Numbers native classes from a plain counter; the argument plays no part.
 */
#include "SxJsClassIds.h"

int SxJsClassIds::allocateClassId(int)
{
    return ++m_lastId;
}
