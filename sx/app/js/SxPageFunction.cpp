/*
 * Counts the references native code holds on a page's function and, when the last one goes,
 * notifies the context that made it, provided that context still exists. The count starts at one,
 * so the creator must release it.
 */
#include "SxPageFunction.h"

namespace {
std::atomic<int> liveFunctions{0};
}

SxPageFunction::SxPageFunction(const std::shared_ptr<SxPageContext>& context, qint64 functionId,
                               ReleaseNotice released)
    : m_context(context)
    , m_functionId(functionId)
    , m_released(released)
{
    ++liveFunctions;
}

SxPageFunction::~SxPageFunction()
{
    --liveFunctions;
    if (std::shared_ptr<SxPageContext> context = m_context.lock())
        m_released(*context, this);
}

HRESULT SxPageFunction::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_SxPageFunction) {
        *out = this;
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG SxPageFunction::AddRef()
{
    return ++m_refCount;
}

ULONG SxPageFunction::Release()
{
    // The count is copied because the members are gone after the delete.
    const ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int SxPageFunction::liveCount()
{
    return liveFunctions.load();
}
