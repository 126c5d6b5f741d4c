/*
 * A reference-counted group that carries just a name; it starts with one reference and deletes
 * itself when the last is released.
 */
#include "SxBrowsersGroup.h"

SxBrowsersGroup* SxBrowsersGroup::create(const QString& name)
{
    return new SxBrowsersGroup(name);
}

SxBrowsersGroup::SxBrowsersGroup(const QString& name)
    : m_name(name)
{}

HRESULT SxBrowsersGroup::QueryInterface(REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_HostBrowsersGroup) {
        *out = static_cast<HostBrowsersGroup*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG SxBrowsersGroup::Release()
{
    // The count is kept in a local because no member may be read after `delete this`.
    const ULONG count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}
