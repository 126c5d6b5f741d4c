#include "SxPageFunction.h"

#include "SxPageContext.h"

namespace {
std::atomic<int> liveFunctions{0};
}

SxPageFunction::SxPageFunction(const std::shared_ptr<SxPageContext>& context, qint64 functionId)
    : m_context(context)
    , m_functionId(functionId)
{
    ++liveFunctions;
}

SxPageFunction::~SxPageFunction()
{
    --liveFunctions;
    if (std::shared_ptr<SxPageContext> context = m_context.lock())
        context->functionReleased(m_functionId, this);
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
    const ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

int SxPageFunction::liveCount()
{
    return liveFunctions.load();
}
