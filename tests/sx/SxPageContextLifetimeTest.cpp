// A page context that its page closes while one of its calls runs: the call still answers from
// what it knew before the call, not from the extensions the close let go.

#include "js/SxJsCore.h"
#include "js/SxPageContext.h"

#include "host/js/HostJsExtensionObject.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// One function that declares one argument; calling it closes its page context (as a page that
// retires during the call) and refuses.
class ClosingExtension final : public HostJsExtensionObject
{
public:
    explicit ClosingExtension(SxPageContext* context)
        : m_context(context)
    {}

    // Matches the factory signature that addExtension takes: the new object goes out through the
    // slot with its first reference, and the second pointer is the page context itself.
    static HRESULT create(void* slot, void* context)
    {
        auto* object = new ClosingExtension(static_cast<SxPageContext*>(context));
        *static_cast<HostJsExtensionObject**>(slot) = object;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    // The count is kept in a local because the object may be gone by the time it is returned.
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = --m_references;
        if (count == 0)
            delete this;
        return count;
    }

    std::int32_t classId() override { return 1; }
    std::int32_t getProperty(HostJsCallContext*, std::int32_t, void*, HostJsValue*, void*) override
    {
        return HostJsCallRefused;
    }
    std::int32_t setProperty(HostJsCallContext*, std::int32_t, HostJsValue*, void*) override
    {
        return HostJsCallRefused;
    }
    std::int32_t invoke(HostJsCallContext*, std::int32_t, HostJsArgList*, HostJsValue*,
                        void* finishArg, void*) override
    {
        // The order is the point of the test: the context is closed first, and the refusal is
        // reported only after its extensions were let go. Nothing after close() uses a member of
        // this object, as finishCall is static and the return value is a constant.
        m_context->close();
        SxPageContext::finishCall(finishArg, nullptr);
        return HostJsCallRefused;
    }
    // Declares one text argument, so the test's call without arguments has a count mismatch to
    // explain.
    HRESULT define(const HostJsDefineSource*, HostJsBindingTarget* target) override
    {
        HostJsFunctionEntry entry;
        entry.name = u"closeAndRefuse";
        entry.id = kFunctionId;
        VARIANT text;
        VariantInit(&text);
        text.vt = VT_BSTR;
        entry.argumentTypes.push_back(text);
        target->bindFunction(entry);
        return S_OK;
    }
    std::int64_t handle() const override { return 0; }
    void reserved() override {}
    void setHandle(std::int64_t) override {}
    void flags(std::int32_t* out) const override { *out = 0; }
    void setFlags(std::int32_t) override {}

    static constexpr std::int32_t kFunctionId = 7;

private:
    // Not owned; the test's shared pointer keeps the context alive through the call.
    SxPageContext* m_context;
    // Starts at 1 for the reference that create hands out.
    std::atomic<ULONG> m_references{1};
};

TEST(PageContextLifetimeTest, ACallWhoseContextClosesDuringItStillExplainsItsRefusal)
{
    SxJsCore core;
    core.install();
    const auto context = core.createContext(1, nullptr, QUrl(), QString(), nullptr);
    ASSERT_TRUE(
        context->addExtension(QStringLiteral("Closing"), &ClosingExtension::create, QUrl()));

    // Extension 0 is the only one added, and the argument list is left empty on purpose.
    const SxBridgeProtocol::CallAnswer answer =
        context->call({0, ClosingExtension::kFunctionId, {}});

    // Shows that the close really happened inside the call; otherwise the refusal text below would
    // prove nothing.
    EXPECT_TRUE(context->isClosed());
    EXPECT_EQ(answer.status, HostJsCallRefused);
    // The "1" comes from the declaration and the "0" from the request. By now the context no
    // longer holds the extension, so the declared count must have been taken before invoke ran.
    EXPECT_EQ(answer.refusal, QStringLiteral("refused: expects 1 argument, got 0"));
}

} // namespace
