#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// sx's command line:
// sx [--profile FILE] [--usage-log FILE] [--settings-dir DIR] [--workbook FILE.csv]
//    [--skin light|dark] [--scale F] [--open-pane URL [--pane-title T]] [--open-dialog URL]
//    [--screenshot FILE] [--exit-after SECONDS] [--devtools-port N] [--console] [--watch DIR]
//    [--formula-engine ixion|calc] [--language LANG] [START-PAGE]
class SxOptions
{
public:
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 4;
    // A day: the quit timer counts milliseconds in an int.
    static constexpr int kMaxExitAfterSeconds = 86400;

    QString profilePath;
    QString usageLogPath;
    QString settingsDir;
    QString workbookPath;
    bool darkSkin = false;
    double scale = 1.0;
    QString openPaneUrl;
    QString paneTitle;
    QString openDialogUrl;
    QString screenshotPath;
    double exitAfterSeconds = -1; // negative: run until the user quits
    int devtoolsPort = 0;         // 0: no remote debugging
    bool console = false;         // the pages' console messages on standard error
    // Each main window keeps a warm view for its next pane or dialog: costs a renderer a window.
    bool spareViews = true;
    QString watchFolder; // pages under it reload when its files change
    // calculateFormula on the office engine instead of the built-in libixion one.
    bool calcFormulaEngine = false;
    QString language; // the locale for the add-in's texts; empty: the system's
    QString startPage;

    // Parses `arguments` (argv, program first). Answers null with `message` set: the help text
    // when `*helpAsked`, else the error.
    // `--version` counts as help: `message` is then the version line.
    static std::optional<SxOptions> parse(const QStringList& arguments, QString* message,
                                          bool* helpAsked);
    // "sx 1.0.0.1": sx's version is the project's, as the module's embedded version is.
    static QString versionLine();
    static QString usage();
};
