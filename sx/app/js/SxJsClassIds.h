#pragma once

#include "host/js/HostJsClassIds.h"

// Hands out one class identifier per native class, counting from 1.
class SxJsClassIds final : public HostJsClassIds
{
public:
    int allocateClassId(int reserved) override;

private:
    int m_lastId = 0;
};
