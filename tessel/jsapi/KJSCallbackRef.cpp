/*
 * Ties a page function to its context and tracks whether its single call was used.
 */
#include "KJSCallbackRef.h"

namespace tessel {

KJSCallbackRef::KJSCallbackRef(const HostJsCallContext& context, const HostJsValue& function)
    : m_context(context)
    , m_function(function)
{}

void KJSCallbackRef::reset()
{
    m_context = HostJsCallContext();
    m_function = HostJsValue();
    m_spent = false;
}

void KJSCallbackRef::spend()
{
    reset();
    // Must follow reset(), which clears the flag.
    m_spent = true;
}

} // namespace tessel
