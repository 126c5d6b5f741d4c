#pragma once

#include "host/js/HostBrowsersGroup.h"

namespace tessel {

// A browsers group that carries the extension registered under its name.
class KPlimDeprecatedExtention : public HostBrowsersGroup
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;

    QString groupName() const override { return m_groupName; }
    QString groupTag() const override { return QString(); }
    void* groupData() const override { return nullptr; }

    void setGroupName(const QString& name) { m_groupName = name; }

protected:
    KPlimDeprecatedExtention() = default;
    ~KPlimDeprecatedExtention() = default;
    void finalRelease() {}

private:
    QString m_groupName;
};

} // namespace tessel
