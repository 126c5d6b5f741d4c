#pragma once

#include "host/js/HostBrowsersGroup.h"

#include <QString>

#include <atomic>

// A browsers group of sx's own views (the start page), to which modules attach extensions.
class SxBrowsersGroup final : public HostBrowsersGroup
{
public:
    // The creation reference belongs to the caller.
    static SxBrowsersGroup* create(const QString& name);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override;

    QString groupName() const override { return m_name; }
    QString groupTag() const override { return QString(); }
    void* groupData() const override { return nullptr; }

private:
    explicit SxBrowsersGroup(const QString& name);
    ~SxBrowsersGroup() = default;

    QString m_name;
    std::atomic<ULONG> m_refCount{1};
};
