#pragma once

#include "host/js/HostJsValue.h"

namespace tessel {

// A page's function together with the page context it came from: what a handler keeps to call
// the page back. Copies share the page's function reference.
class KJSCallbackRef
{
public:
    KJSCallbackRef() = default;
    KJSCallbackRef(const HostJsCallContext& context, const HostJsValue& function);

    const HostJsCallContext& context() const { return m_context; }
    const HostJsValue& function() const { return m_function; }
    // Empty or null function values call nothing.
    bool isCallable() const { return m_function.type() > VT_NULL; }
    void reset();
    // Lets the function go after its one call: a one-shot callback that is spent is never
    // called again.
    void spend();
    bool isSpent() const { return m_spent; }

private:
    HostJsCallContext m_context;
    HostJsValue m_function;
    bool m_spent = false;
};

} // namespace tessel
