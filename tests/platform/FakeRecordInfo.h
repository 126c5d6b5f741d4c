/*
 * Stands in for a record description in VARIANT tests, with plain heap ints as the records.
 * RecordCreate and RecordCreateCopy allocate a record and RecordDestroy frees it, while the
 * counters and the reference count show what the code under test did. Field access and type
 * queries answer E_NOTIMPL.
 */
#pragma once

#include "platform/OleAuto.h"

// A record info for records of one int, counting the calls that VariantClear and VariantCopy
// make.
class FakeRecordInfo final : public IRecordInfo
{
public:
    // Counts RecordClear alone; destroying a record does not add to it.
    int clears = 0;
    // Counts RecordCreateCopy alone, not RecordCopy into an existing record.
    int copies = 0;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppvObject) override
    {
        *ppvObject = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    // Does not delete at zero, so the object can live on the stack and be inspected afterwards.
    ULONG STDMETHODCALLTYPE Release() override { return --m_references; }
    ULONG references() const { return m_references; }

    HRESULT STDMETHODCALLTYPE RecordInit(void* pvNew) override
    {
        *static_cast<int*>(pvNew) = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RecordClear(void* pvExisting) override
    {
        ++clears;
        *static_cast<int*>(pvExisting) = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RecordCopy(void* pvExisting, void* pvNew) override
    {
        *static_cast<int*>(pvNew) = *static_cast<int*>(pvExisting);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetGuid(GUID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSize(ULONG* pcbSize) override
    {
        *pcbSize = sizeof(int);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetField(void*, LPCWSTR, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetFieldNoCopy(void*, LPCWSTR, VARIANT*, void**) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutField(ULONG, void*, LPCWSTR, VARIANT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutFieldNoCopy(ULONG, void*, LPCWSTR, VARIANT*) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetFieldNames(ULONG*, BSTR*) override { return E_NOTIMPL; }
    BOOL STDMETHODCALLTYPE IsMatchingType(IRecordInfo* pRecordInfo) override
    {
        return pRecordInfo == this;
    }
    // The caller owns the new record and gives it back through RecordDestroy.
    void* STDMETHODCALLTYPE RecordCreate() override { return new int(0); }
    HRESULT STDMETHODCALLTYPE RecordCreateCopy(void* pvSource, void** ppvDest) override
    {
        ++copies;
        *ppvDest = new int(*static_cast<int*>(pvSource));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RecordDestroy(void* pvRecord) override
    {
        delete static_cast<int*>(pvRecord);
        return S_OK;
    }

private:
    // Starts with the creator's own reference, so balanced use brings it back to 1.
    ULONG m_references = 1;
};
