#pragma once

#include "host/base/HostRuntime.h"

#include <atomic>
#include <new>
#include <utility>

// Wraps an interface implementation with a thread-safe reference count; instances live in
// blocks of the host runtime's fast allocator. `Base` supplies QueryInterface and an optional
// finalRelease(); `create` answers null when no runtime is installed or memory runs out.
template <class Base>
class HostComObject final : public Base
{
public:
    template <class... Args>
    static HostComObject* create(Args&&... args)
    {
        HostRuntime* runtime = HostRuntime::instance();
        if (!runtime)
            return nullptr;
        void* block = runtime->fastAlloc(sizeof(HostComObject));
        if (!block)
            return nullptr;
        auto* object = new (block) HostComObject(std::forward<Args>(args)...);
        object->m_runtime = runtime;
        return object;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = --m_refCount;
        if (count == 0)
            destroy();
        return count;
    }

    ULONG refCount() const { return m_refCount.load(); }

private:
    template <class... Args>
    explicit HostComObject(Args&&... args)
        : Base(std::forward<Args>(args)...)
    {}
    ~HostComObject() = default;

    void destroy()
    {
        // Calls made while tearing down must not bring the count to zero a second time.
        m_refCount.store(0x7FFFFFFF);
        this->finalRelease();
        HostRuntime* runtime = m_runtime;
        this->~HostComObject();
        runtime->fastFree(this, sizeof(HostComObject));
    }

    std::atomic<ULONG> m_refCount{1};
    // The block goes back to the allocator it came from; the host keeps its runtime alive
    // while objects made from it exist.
    HostRuntime* m_runtime = nullptr;
};
