#pragma once

// Recording stand-ins for the host's usage-event and product-information services.

#include "host/base/HostProductInfo.h"
#include "host/base/HostProductInformation.h"
#include "host/base/HostUsageEvents.h"

#include <QHash>
#include <QMap>
#include <QString>

#include <vector>

namespace corefakes {

struct PostedEvent
{
    QString name;
    QHash<QString, QString> parameters;
    // The -1 defaults let a counter that was never filled in be told apart from a posted 0.
    int counter1 = -1;
    int counter2 = -1;
    int samplingClass = -1;
    bool flag = false;
};

// Installed for its lifetime.
class RecordingUsageEvents final : public HostUsageEvents
{
public:
    // A second instance replaces the first, and the first to die uninstalls whichever is current,
    // so their lifetimes should not overlap.
    RecordingUsageEvents() { install(this); }
    ~RecordingUsageEvents() override { install(nullptr); }
    void postGeneralEvent(const QString& name, const QHash<QString, QString>& parameters,
                          int counter1, int counter2, int samplingClass, bool flag) override;
    std::vector<PostedEvent> events;
};

class FakeProductInformation final : public HostProductInformation
{
public:
    explicit FakeProductInformation(const QString& version, int* live);
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE productVersion(BSTR* version) override;

private:
    // Private, so the object can be neither a local variable nor deleted from outside; its life is
    // governed by Release.
    ~FakeProductInformation();
    QString m_version;
    // Not owned; the counter must outlive the object.
    int* m_live;
    // Starts at 1, so the creator already holds a reference.
    ULONG m_refCount = 1;
};

// Answers texts the test sets; a null text answers nothing. Installed for its lifetime.
class FakeProductInfo final : public HostProductInfo
{
public:
    FakeProductInfo() { install(this); }
    ~FakeProductInfo() override { install(nullptr); }
    int productInformation(HostProductInformation** information) override;
    BSTR collectDetail(int id) override;

    int entryStatus = 0;
    QString version;
    QMap<int, QString> details;
    QMap<int, int> detailQueries;
    int liveInformation = 0; // information objects not yet released
};

} // namespace corefakes
