/*
 * Runs the module probe as a child process for each scenario and checks the key=value lines it
 * prints while the module is loaded, optionally quit, and unloaded. A test lays out a temporary
 * folder with a copy of the module, hands the copy's path to runProbe and looks keys up in the
 * returned ProbeRun. Expected translation paths are built from that folder, since the module
 * reports paths beside itself. A new process for each run keeps module state from leaking between
 * scenarios.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Keeps the probe's output in printed order, so tests can compare the positions of lines as well
// as their values.
struct ProbeRun
{
    QStringList lines;
    QStringList valuesOf(const QString& key) const
    {
        QStringList values;
        for (const QString& line : lines) {
            // The equals sign is part of the prefix, so a key does not match a longer one that
            // begins with it. `hook=1` gives `1`, and `loaded.subthemes=` gives an empty value.
            if (line.startsWith(key + QLatin1Char('=')))
                values.append(line.mid(key.size() + 1));
        }
        return values;
    }
    // Gives the first value, or a null string when the key was not printed. A null QString equals
    // an empty one, so a comparison with QString() does not tell a missing line from an empty
    // value.
    QString valueOf(const QString& key) const { return valuesOf(key).value(0); }
};

// Problems with the probe itself are recorded as test failures here, and whatever it printed is
// still returned for the caller's own checks.
ProbeRun runProbe(const QString& applicationName, const QString& modulePath, bool quitFirst)
{
    QProcess probe;
    QStringList arguments{applicationName, modulePath};
    if (quitFirst)
        arguments << QStringLiteral("quit-before-unload");
    probe.start(QStringLiteral(TESSEL_MODULE_PROBE), arguments);
    // The limit is 60 seconds. The wait also fails when the probe could not be started.
    EXPECT_TRUE(probe.waitForFinished(60000));
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    // The probe exits with 2 when arguments are missing and with 3 when the module does not load.
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    ProbeRun run;
    run.lines = QString::fromUtf8(probe.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// A module folder laid out as the host installs it, optionally with a theme file.
class ModuleFolder
{
public:
    // A null themeText writes no theme file, while an empty one writes an empty file. subPath is
    // appended directly to the root, so it has to begin with a slash.
    explicit ModuleFolder(const QString& themeText = QString(), const QString& subPath = QString())
    {
        m_folder = m_root.path() + subPath;
        // Creates the module folder on the way, which the copy below needs to exist.
        QDir().mkpath(m_folder + QStringLiteral("/resource/theme"));
        QFile::copy(QStringLiteral(TESSEL_MODULE_PATH), modulePath());
        if (!themeText.isNull()) {
            // The file closes at the end of this block, so its text is written out before a probe
            // can read it.
            QFile theme(m_folder + QStringLiteral("/resource/theme/tesselwidget.kuip"));
            theme.open(QIODevice::WriteOnly);
            theme.write(themeText.toUtf8());
        }
    }
    QString folder() const { return m_folder; }
    QString modulePath() const { return m_folder + QStringLiteral("/libtessel.so"); }

private:
    // Deletes the folder together with this object, so a ModuleFolder has to stay alive until its
    // probe run has ended.
    QTemporaryDir m_root;
    QString m_folder;
};

// A theme with a single value, which is enough for the module to register the sub-theme `tessel`.
const QString kTheme = QStringLiteral("[tessel-loading]\nbackground=#FFFFFF\n");

} // namespace

TEST(ModuleEntry, InTheSpreadsheetApplicationCreatesOneInstanceWithTranslationsAndTheme)
{
    ModuleFolder module(kTheme);
    const ProbeRun run = runProbe(QStringLiteral("sx"), module.modulePath(), false);
    // The hook prints the Windows reason codes: 1 for process attach and 0 for process detach.
    // This reads the first one; the full pair is compared after the unload checks.
    EXPECT_EQ(run.valueOf(QStringLiteral("hook")), QStringLiteral("1"));
    EXPECT_EQ(run.valueOf(QStringLiteral("accept")), QStringLiteral("100"));
    EXPECT_EQ(run.valueOf(QStringLiteral("loaded.instances")), QStringLiteral("1"));
    // Comparing the whole list also proves that there was a single install call, with one file in
    // it.
    EXPECT_EQ(run.valuesOf(QStringLiteral("install")),
              QStringList{module.folder() + QStringLiteral("/mui/|tessel.qm")});
    EXPECT_EQ(run.valueOf(QStringLiteral("loaded.subthemes")), QStringLiteral("tessel"));
    // The nesting depth of CoInitialize on the probe's thread: one call is open while the module
    // is loaded, and none may remain after unloading.
    EXPECT_EQ(run.valueOf(QStringLiteral("loaded.com")), QStringLiteral("1"));
    // Unloading without a quit still takes everything away.
    EXPECT_EQ(run.valuesOf(QStringLiteral("hook")),
              (QStringList{QStringLiteral("1"), QStringLiteral("0")}));
    EXPECT_EQ(run.valuesOf(QStringLiteral("uninstall")),
              QStringList{module.folder() + QStringLiteral("/mui/")});
    EXPECT_EQ(run.valueOf(QStringLiteral("unloaded.instances")), QStringLiteral("0"));
    EXPECT_EQ(run.valueOf(QStringLiteral("unloaded.subthemes")), QString());
    EXPECT_EQ(run.valueOf(QStringLiteral("unloaded.com")), QStringLiteral("0"));
}

TEST(ModuleEntry, QuitRemovesTheInstanceOnceAndDetachOnlyUninitialisesCom)
{
    ModuleFolder module(kTheme);
    const ProbeRun run = runProbe(QStringLiteral("sx"), module.modulePath(), true);
    const int quitLine = run.lines.indexOf(QStringLiteral("quit=done"));
    // indexOf gives -1 for a missing line, which would make the order check below meaningless.
    ASSERT_GE(quitLine, 0);
    // One entry for the whole run shows that the unload does not repeat the removal made by the
    // quit. It also covers a missing line, whose index of -1 would pass the order check.
    EXPECT_EQ(run.valuesOf(QStringLiteral("uninstall")).size(), 1);
    const int uninstallLine =
        run.lines.indexOf(QRegularExpression(QStringLiteral("^uninstall=.*")));
    EXPECT_LT(uninstallLine, quitLine) << "the quit itself removes the translations";
    // The probe asks once after loading and once after the quit, so the module has to keep
    // answering until it is unloaded.
    EXPECT_EQ(run.valuesOf(QStringLiteral("accept")),
              (QStringList{QStringLiteral("100"), QStringLiteral("100")}));
    EXPECT_EQ(run.valueOf(QStringLiteral("unloaded.instances")), QStringLiteral("0"));
    EXPECT_EQ(run.valueOf(QStringLiteral("unloaded.com")), QStringLiteral("0"));
}

TEST(ModuleEntry, ExportsEveryEntryPointTheHostHeaderNames)
{
    ModuleFolder module;
    const ProbeRun run = runProbe(QStringLiteral("sx"), module.modulePath(), false);
    EXPECT_EQ(run.valueOf(QStringLiteral("accept")), QStringLiteral("100"));
    // The order is that of the probe's symbol list. The two C names print as they are, the C++
    // ones in demangled form.
    EXPECT_EQ(
        run.valuesOf(QStringLiteral("entry")),
        (QStringList{
            QStringLiteral("found AcceptHostMessage"), QStringLiteral("found GetExtensionJsApiObj"),
            QStringLiteral("found tessel::KOpenPlatformJSApiMgr::Instance()"),
            QStringLiteral("found tessel::KOpenPlatformJSApiMgr::getOpenPlatformJSApiExtension("
                           "HostBrowsersGroup*)")}));
}

TEST(ModuleEntry, OtherApplicationsGetNoInstance)
{
    ModuleFolder module(kTheme);
    // The name has to match `sx` exactly, so other case, a trailing space or an empty name gives
    // no instance. The empty name is still passed as an argument, which keeps the module path in
    // its place.
    for (const QString& name : {QStringLiteral("SX"), QStringLiteral("Sx"), QStringLiteral("sx "),
                                QStringLiteral("spreadsheet"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        const ProbeRun run = runProbe(name, module.modulePath(), false);
        EXPECT_EQ(run.valueOf(QStringLiteral("accept")), QStringLiteral("100"));
        EXPECT_EQ(run.valueOf(QStringLiteral("loaded.instances")), QStringLiteral("0"));
        EXPECT_TRUE(run.valuesOf(QStringLiteral("install")).isEmpty());
        EXPECT_TRUE(run.valuesOf(QStringLiteral("uninstall")).isEmpty());
        EXPECT_EQ(run.valueOf(QStringLiteral("loaded.subthemes")), QString());
        // COM is initialised whatever the application, and still has to be balanced on unload.
        EXPECT_EQ(run.valueOf(QStringLiteral("loaded.com")), QStringLiteral("1"));
        EXPECT_EQ(run.valueOf(QStringLiteral("unloaded.com")), QStringLiteral("0"));
    }
}

TEST(ModuleEntry, MissingOrRejectedThemeRegistersNoSubTheme)
{
    // The null string stands for a missing file, the empty one for a file without content. Neither
    // may keep the instance from being created.
    for (const QString& themeText : {QString(), QStringLiteral("")}) {
        ModuleFolder module(themeText);
        const ProbeRun run = runProbe(QStringLiteral("sx"), module.modulePath(), false);
        EXPECT_EQ(run.valueOf(QStringLiteral("loaded.instances")), QStringLiteral("1"));
        EXPECT_EQ(run.valueOf(QStringLiteral("loaded.subthemes")), QString());
        EXPECT_EQ(run.valueOf(QStringLiteral("unloaded.instances")), QStringLiteral("0"));
    }
}

TEST(ModuleEntry, TheShippedThemeIsAcceptedFromBesideTheModule)
{
    const QString shipped = QFileInfo(QStringLiteral(TESSEL_MODULE_PATH)).absolutePath() +
                            QStringLiteral("/resource/theme/tesselwidget.kuip");
    QFile theme(shipped);
    ASSERT_TRUE(theme.open(QIODevice::ReadOnly)) << "the build puts the theme beside the module";
    // The shipped text goes into a temporary folder again, so the run differs from the others in
    // its theme alone.
    ModuleFolder module(QString::fromUtf8(theme.readAll()));
    const ProbeRun run = runProbe(QStringLiteral("sx"), module.modulePath(), false);
    EXPECT_EQ(run.valueOf(QStringLiteral("loaded.subthemes")), QStringLiteral("tessel"));
}

TEST(ModuleEntry, AModulePathLongerThanTheBufferIsCut)
{
    // A folder deep enough that the module's full path passes 259 UTF-16 units.
    QString deep;
    // Each part adds 27 characters, so the loop stops after twelve, at 324. Many short names are
    // used because file systems limit the length of a single name.
    while (deep.size() < 300)
        deep += QStringLiteral("/abcdefghijklmnopqrstuvwxyz");
    ModuleFolder module(QString(), deep);
    // The expected folder comes from the first 259 units of the path. Going up one level drops the
    // last name, which may be cut short: `/a/bcd` cut to `/a/bc` leads to `/a`. Only that parent
    // has to exist.
    const QString cut = module.modulePath().left(259);
    QDir expected(cut);
    expected.cdUp();
    const ProbeRun run = runProbe(QStringLiteral("sx"), module.modulePath(), false);
    EXPECT_EQ(run.valuesOf(QStringLiteral("install")),
              QStringList{expected.absolutePath() + QStringLiteral("/mui/|tessel.qm")});
}
