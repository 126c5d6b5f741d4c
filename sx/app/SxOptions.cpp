/*
 * Turns the program arguments into a checked SxOptions or a message for the user. parse() lets Qt
 * split the arguments, answers help and version requests, then checks the values one after another
 * and stops at the first bad one, so a message names one error at a time. Options that are not
 * given keep the default declared in Parser or the initial value of their SxOptions member.
 */
#include "SxOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QUrl>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SxOptions", text);
}

// Keeps the Qt parser and its options together, so that parse() looks values up by member and not
// by a repeated name. The members are initialised before the constructor body runs, which is why
// it can register them all in one call. Their texts are translated at that moment, so a translator
// has to be installed before a Parser is made.
struct Parser
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            tr("Shows this help and exits.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               tr("Shows sx's version and exits.")};
    QCommandLineOption profile{QStringLiteral("profile"),
                               tr("The user profile (JSON); without it a demo profile."),
                               QStringLiteral("FILE")};
    QCommandLineOption usageLog{QStringLiteral("usage-log"),
                                tr("Writes usage events to FILE, one JSON object a line."),
                                QStringLiteral("FILE")};
    QCommandLineOption settingsDir{QStringLiteral("settings-dir"),
                                   tr("Keeps settings in DIR (default: the user's config folder)."),
                                   QStringLiteral("DIR")};
    QCommandLineOption workbook{QStringLiteral("workbook"),
                                tr("Opens a CSV file as the first sheet; \"=\" starts a formula."),
                                QStringLiteral("FILE.csv")};
    // The last argument is the default: value() gives "light" when the option is absent, so
    // parse() can check the value without asking isSet() first. The scale and the formula engine
    // work the same way.
    QCommandLineOption skin{QStringLiteral("skin"), tr("The skin: light or dark."),
                            QStringLiteral("light|dark"), QStringLiteral("light")};
    QCommandLineOption scale{QStringLiteral("scale"), tr("The DPI scale factor (0.5 to 4)."),
                             QStringLiteral("F"), QStringLiteral("1")};
    QCommandLineOption openPane{QStringLiteral("open-pane"),
                                tr("Makes the start page show URL in the task pane."),
                                QStringLiteral("URL")};
    QCommandLineOption paneTitle{QStringLiteral("pane-title"),
                                 tr("The task pane's title for --open-pane."), QStringLiteral("T")};
    QCommandLineOption openDialog{QStringLiteral("open-dialog"),
                                  tr("Makes the start page show URL in a web dialog."),
                                  QStringLiteral("URL")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        tr("Writes a PNG of the main window once the pane's page has loaded."),
        QStringLiteral("FILE")};
    QCommandLineOption exitAfter{QStringLiteral("exit-after"),
                                 tr("Quits cleanly (exit code 0) after SECONDS (0 to %1).")
                                     .arg(SxOptions::kMaxExitAfterSeconds),
                                 QStringLiteral("SECONDS")};
    QCommandLineOption devtoolsPort{QStringLiteral("devtools-port"),
                                    tr("Serves Chromium's remote debugging on 127.0.0.1 port N."),
                                    QStringLiteral("N")};
    QCommandLineOption console{
        QStringLiteral("console"),
        tr("Prints the pages' console messages on standard error, with level, page and line.")};
    QCommandLineOption noSpareView{
        QStringLiteral("no-spare-view"),
        tr("Keeps no warm view in the main windows for their next task pane or dialog.")};
    QCommandLineOption watch{
        QStringLiteral("watch"),
        tr("Reloads every pane and dialog whose page lies under DIR when a file there changes."),
        QStringLiteral("DIR")};
    QCommandLineOption formulaEngine{
        QStringLiteral("formula-engine"),
        tr("The engine of calculateFormula: ixion (built in) or calc (a spreadsheet office in "
           "its own process)."),
        QStringLiteral("ixion|calc"), QStringLiteral("ixion")};
    QCommandLineOption language{
        QStringLiteral("language"),
        tr("The locale for the add-in's texts, such as de or en (default: the system's)."),
        QStringLiteral("LANG")};

    Parser()
    {
        parser.setApplicationDescription(
            tr("sx, the reference spreadsheet host: loads libtessel.so and shows mini programs."));
        parser.addOptions({help, version, profile, usageLog, settingsDir, workbook, skin, scale,
                           openPane, paneTitle, openDialog, screenshot, exitAfter, devtoolsPort,
                           console, noSpareView, watch, formulaEngine, language});
        // This only feeds the help text; Qt does not limit the number of positional arguments, so
        // parse() counts them itself.
        parser.addPositionalArgument(
            QStringLiteral("START-PAGE"),
            tr("The start page's URL or file (default: the built-in one)."),
            QStringLiteral("[START-PAGE]"));
    }
};

// QLocale falls back to "C" for a name it does not know.
bool knownLocale(const QString& name)
{
    // The name "C" itself is refused too, as it gives the same language as an unknown name.
    return QLocale(name).language() != QLocale::C;
}

// Written so that NaN, which compares false with everything, is outside every range.
bool inRange(double value, double low, double high)
{
    return value >= low && value <= high;
}

QString asUrl(const QString& text)
{
    return QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile).toString();
}

} // namespace

QString SxOptions::usage()
{
    Parser p;
    return p.parser.helpText();
}

QString SxOptions::versionLine()
{
    // SX_VERSION has to be a string literal, since QStringLiteral pastes a prefix onto it.
    return QStringLiteral("sx %1\n").arg(QStringLiteral(SX_VERSION));
}

std::optional<SxOptions> SxOptions::parse(const QStringList& arguments, QString* message,
                                          bool* helpAsked)
{
    *helpAsked = false;
    Parser p;
    // QCommandLineParser::parse() only reports failure, where process() would print the error and
    // end the program; the caller decides what to do with the message.
    if (!p.parser.parse(arguments)) {
        *message = p.parser.errorText();
        return std::nullopt;
    }
    // Comes before the value checks, so "sx --help --skin pink" still shows the help. An unknown
    // option has already failed above, even beside --help. With both options given, help wins over
    // the version.
    if (p.parser.isSet(p.help) || p.parser.isSet(p.version)) {
        *helpAsked = true;
        *message = p.parser.isSet(p.help) ? p.parser.helpText() : versionLine();
        return std::nullopt;
    }
    SxOptions options;
    options.profilePath = p.parser.value(p.profile);
    options.usageLogPath = p.parser.value(p.usageLog);
    options.settingsDir = p.parser.value(p.settingsDir);
    options.workbookPath = p.parser.value(p.workbook);

    const QString skin = p.parser.value(p.skin);
    if (skin != QLatin1String("light") && skin != QLatin1String("dark")) {
        *message = tr("--skin takes light or dark, not \"%1\"").arg(skin);
        return std::nullopt;
    }
    options.darkSkin = skin == QLatin1String("dark");

    // Shared by the numeric options below; each conversion sets it anew, so it must be tested
    // before the next one.
    bool ok = false;
    options.scale = p.parser.value(p.scale).toDouble(&ok);
    if (!ok || !inRange(options.scale, kMinScale, kMaxScale)) {
        *message = tr("--scale takes a number from 0.5 to 4");
        return std::nullopt;
    }
    if (p.parser.isSet(p.openPane))
        options.openPaneUrl = asUrl(p.parser.value(p.openPane));
    options.paneTitle = p.parser.value(p.paneTitle);
    // Tests the resulting URL and not isSet(), so an --open-pane with an empty value does not
    // count. It has to follow the assignment of openPaneUrl.
    if (p.parser.isSet(p.paneTitle) && options.openPaneUrl.isEmpty()) {
        *message = tr("--pane-title needs --open-pane");
        return std::nullopt;
    }
    if (p.parser.isSet(p.openDialog))
        options.openDialogUrl = asUrl(p.parser.value(p.openDialog));
    options.screenshotPath = p.parser.value(p.screenshot);
    // Converted only when given: there is no default text to convert, and the member's -1 must
    // survive to mean "run until the user quits". 0 is a valid value and differs from leaving the
    // option out.
    if (p.parser.isSet(p.exitAfter)) {
        options.exitAfterSeconds = p.parser.value(p.exitAfter).toDouble(&ok);
        if (!ok || !inRange(options.exitAfterSeconds, 0, kMaxExitAfterSeconds)) {
            *message =
                tr("--exit-after takes a number of seconds from 0 to %1").arg(kMaxExitAfterSeconds);
            return std::nullopt;
        }
    }
    if (p.parser.isSet(p.devtoolsPort)) {
        options.devtoolsPort = p.parser.value(p.devtoolsPort).toInt(&ok);
        // 0 is refused because devtoolsPort uses it for "no remote debugging". toInt() reads plain
        // decimal, so "0x2406" and "9222.5" fail through ok.
        if (!ok || options.devtoolsPort < 1 || options.devtoolsPort > 65535) {
            *message = tr("--devtools-port takes a port number from 1 to 65535");
            return std::nullopt;
        }
    }
    options.console = p.parser.isSet(p.console);
    // The option is a negative one, so its presence clears the flag; SxServices passes the result
    // to the browser backend.
    options.spareViews = !p.parser.isSet(p.noSpareView);
    options.watchFolder = p.parser.value(p.watch);
    // Without isSet() every run that leaves --watch out would end here, because the absent
    // option's empty path is not a folder.
    if (p.parser.isSet(p.watch) && !QFileInfo(options.watchFolder).isDir()) {
        *message = tr("--watch takes a folder: %1").arg(options.watchFolder);
        return std::nullopt;
    }
    const QString engine = p.parser.value(p.formulaEngine);
    if (engine != QLatin1String("ixion") && engine != QLatin1String("calc")) {
        *message = tr("--formula-engine takes ixion or calc, not \"%1\"").arg(engine);
        return std::nullopt;
    }
#ifndef SX_HAVE_CALC_ENGINE
    // makeFormulaEngine() in such a build ignores the flag and makes the ixion engine, so the
    // request is refused here and not quietly answered by another engine. A misspelt name has
    // already got its own message above.
    if (engine == QLatin1String("calc")) {
        *message = tr("this sx was built without the calc formula engine");
        return std::nullopt;
    }
#endif
    options.calcFormulaEngine = engine == QLatin1String("calc");
    options.language = p.parser.value(p.language);
    // Left unchecked when absent, as an empty language stands for the system's.
    if (p.parser.isSet(p.language) && !knownLocale(options.language)) {
        *message =
            tr("--language takes a locale such as de or de_DE, not \"%1\"").arg(options.language);
        return std::nullopt;
    }
    const QStringList positional = p.parser.positionalArguments();
    if (positional.size() > 1) {
        *message = tr("only one START-PAGE may be given");
        return std::nullopt;
    }
    // Without an argument startPage stays empty, which stands for the built-in page.
    if (!positional.isEmpty())
        options.startPage = asUrl(positional.first());
    return options;
}
