#pragma once

#include "platform/WinTypes.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

class SxPageContext;

// {6E1B7A52-3C44-4F0B-9D61-2A8F5C0D7E93}
constexpr IID IID_SxPageFunction = {
    0x6E1B7A52, 0x3C44, 0x4F0B, {0x9D, 0x61, 0x2A, 0x8F, 0x5C, 0x0D, 0x7E, 0x93}};

// A function a page passed as an argument, as native code holds it (VT_UNKNOWN). It names the
// function by the number the page's bridge gave it; the page keeps the function itself. When the
// last reference goes the page is told to let the function go.
class SxPageFunction final : public IUnknown
{
public:
    // What the last release tells the context that made the function, if it is still there.
    using ReleaseNotice = void (*)(SxPageContext& context, SxPageFunction* function);

    SxPageFunction(const std::shared_ptr<SxPageContext>& context, qint64 functionId,
                   ReleaseNotice released);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    qint64 functionId() const { return m_functionId; }
    // Null once the page context is gone: calls are then no-ops.
    std::shared_ptr<SxPageContext> context() const { return m_context.lock(); }

    static int liveCount();

private:
    ~SxPageFunction();

    std::weak_ptr<SxPageContext> m_context;
    const qint64 m_functionId;
    const ReleaseNotice m_released;
    std::atomic<ULONG> m_refCount{1};
};
