/*
 * Writes the add-in's warnings and thins out refused-call lines with one counter that all
 * functions of the process share.
 */
#include "AddinLog.h"

#include <atomic>

Q_LOGGING_CATEGORY(lcJsApi, "tessel.jsapi", QtWarningMsg)
Q_LOGGING_CATEGORY(lcHostServices, "tessel.host", QtWarningMsg)

namespace tessel {

namespace {

std::atomic<int> refusedCalls{0};

} // namespace

void logRefusedCall(const char16_t* function, const QString& why)
{
    // The atomic increment gives each refusal its own number, even when threads refuse at once.
    const int count = ++refusedCalls;
    // Refusals 1 to 20 pass, 21 to 999 are dropped, then 1000, 2000 and so on pass.
    if (count > kRefusalLinesInFull && count % kRefusalLogEvery != 0)
        return;
    const QString name = function ? QString::fromUtf16(function) : QStringLiteral("?");
    if (count <= kRefusalLinesInFull)
        qCWarning(lcJsApi).noquote() << "Extension." + name << "refused:" << why;
    else
        qCWarning(lcJsApi).noquote()
            << "Extension." + name << "refused:" << why << "(" << count << "calls refused so far)";
}

void logHostServiceFailure(const char* function, const char* service)
{
    qCWarning(lcHostServices).noquote() << "Extension." + QLatin1String(function) << "found no"
                                        << QLatin1String(service) << "in the host";
}

} // namespace tessel
