#pragma once

#include "platform/WinTypes.h"

#include <stdexcept>

namespace tessel {

// The host refused to release a result token; carries the host's code.
class KFormulaReleaseError : public std::runtime_error
{
public:
    explicit KFormulaReleaseError(HRESULT code)
        : std::runtime_error("the formula engine failed to release a result token")
        , m_code(code)
    {}

    HRESULT code() const { return m_code; }

private:
    HRESULT m_code;
};

} // namespace tessel
