// dataCollect's parameters: the first line of the input is the event's name, the rest the JSON
// text of its parameters, as a page passes them.

#include "FuzzSupport.h"

#include "handlers/DataCollectFunctions.h"

#include "host/base/HostRuntime.h"
#include "host/base/HostUsageEvents.h"

namespace {

class CountingUsageEvents final : public HostUsageEvents
{
public:
    void postGeneralEvent(const QString&, const QHash<QString, QString>& parameters, int, int, int,
                          bool) override
    {
        ++posted;
        for (auto p = parameters.cbegin(); p != parameters.cend(); ++p)
            fuzzsupport::require(!p.key().isEmpty(), "no parameter has an empty name");
    }
    int posted = 0;
};

struct Host
{
    Host()
    {
        HostRuntime::install(&runtime);
        HostUsageEvents::install(&usageEvents);
    }
    HostRuntime runtime;
    CountingUsageEvents usageEvents;
};

Host* host = nullptr; // made once, lives as long as the process

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    host = new Host;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = fuzzsupport::textOf(data, size);
    const int end = text.indexOf(QLatin1Char('\n'));
    const int before = host->usageEvents.posted;
    tessel::dataCollect(end < 0 ? text : text.left(end), end < 0 ? QString() : text.mid(end + 1));
    fuzzsupport::require(host->usageEvents.posted == before + 1, "every event is posted once");
    return 0;
}
