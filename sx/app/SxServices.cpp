#include "SxServices.h"

#include "SxOptions.h"
#include "SxProfile.h"

#include "SxIxionFormulaEngine.h"
#ifdef SX_HAVE_CALC_ENGINE
#include "SxCalcFormulaEngine.h"
#endif

#include "host/base/HostPlugin.h"

#include <QDir>
#include <QLoggingCategory>
#include <QStandardPaths>

// The services log as part of the host.
Q_LOGGING_CATEGORY(lcSxServices, "sx.host", QtInfoMsg)

namespace {

// The settings folder, made if it is missing: the registry and the usage log live there.
QString preparedSettingsFolder(const SxOptions& options)
{
    const QString folder = options.settingsDir.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
                               : QDir(options.settingsDir).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

QString usageLogPath(const SxOptions& options, const QString& settingsFolder)
{
    return options.usageLogPath.isEmpty()
               ? QDir(settingsFolder).filePath(QStringLiteral("usage-events.log"))
               : options.usageLogPath;
}

// The office engine starts its office as it is made, in the background, so that the first
// calculateFormula does not wait for it.
std::unique_ptr<SxTokenEngine> makeFormulaEngine(bool calc)
{
#ifdef SX_HAVE_CALC_ENGINE
    if (calc)
        return std::make_unique<SxCalcFormulaEngine>();
#else
    Q_UNUSED(calc)
#endif
    return std::make_unique<SxIxionFormulaEngine>();
}

} // namespace

SxServices::SxServices(const SxOptions& options, const SxProfile& profile)
    : SxServices(options, profile, preparedSettingsFolder(options))
{}

SxServices::SxServices(const SxOptions& options, const SxProfile& profile,
                       const QString& settingsFolder)
    : registry(settingsFolder)
    , usageLog(usageLogPath(options, settingsFolder))
    , productInfo(profile.version, profile.channel, profile.deviceKey)
    , appManager(profile.apps)
    , account(profile)
    , formulaEngine(makeFormulaEngine(options.calcFormulaEngine))
{
    skin.setDarkSkin(options.darkSkin);
    for (auto it = profile.pluginVersions.cbegin(); it != profile.pluginVersions.cend(); ++it) {
        auto* plugin = new HostPlugin(it.key(), &pluginManager);
        plugin->setProperty("version", it.value());
        pluginManager.addPlugin(plugin);
    }
    if (!usageLog.isOpen())
        qCWarning(lcSxServices).noquote()
            << "cannot write usage events to" << usageLogPath(options, settingsFolder) << ":"
            << usageLog.errorString();
    jsCore.setFunctionPolicy(profile.functionPolicy);
    // A page paused in the debugger answers no probe: with remote debugging nothing is "hung".
    browserBackend.watchdogTiming.enabled = options.devtoolsPort == 0;
    browserBackend.setSparesEnabled(options.spareViews);
}
