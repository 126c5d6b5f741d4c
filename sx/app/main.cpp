// sx, the reference spreadsheet host. See `sx --help` and the README.

#include "SxHost.h"
#include "SxOptions.h"
#include "SxProfile.h"
#include "SxStartupActions.h"
#include "SxTestControl.h"
#include "browser/SxSceneGraph.h"
#include "js/SxWebPage.h"
#include "sheet/SxCsvReader.h"

#include <QApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

void printTo(FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    if (!text.endsWith(QLatin1Char('\n')))
        std::fputc('\n', stream);
    std::fflush(stream);
}

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Always on in Qt 6.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
#endif
    QString message;
    bool helpAsked = false;
    std::optional<SxOptions> options;
    {
        // The parser's help text asks the application object; the real one comes after the
        // environment for Chromium is set.
        QCoreApplication parsing(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("sx"));
        options = SxOptions::parse(argumentList(argc, argv), &message, &helpAsked);
    }
    if (!options) {
        printTo(helpAsked ? stdout : stderr,
                helpAsked ? message : QStringLiteral("sx: ") + message);
        return helpAsked ? 0 : 2;
    }
    std::optional<SxProfile> profile = SxProfile::demo();
    if (!options->profilePath.isEmpty()) {
        profile = SxProfile::load(options->profilePath, &message);
        if (!profile) {
            printTo(stderr, QStringLiteral("sx: ") + message);
            return 2;
        }
    }
    // The workbook is read again when the window opens; a file that cannot be read or is not
    // text is refused here, like a bad profile, before anything starts.
    if (!options->workbookPath.isEmpty()) {
        QString workbook;
        if (!SxCsvReader::readFile(options->workbookPath, &workbook, &message)) {
            printTo(stderr, QStringLiteral("sx: ") + message);
            return 2;
        }
    }
    // Chromium reads these before the first page exists; remote debugging stays on loopback.
    if (options->devtoolsPort > 0)
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING",
                QByteArray("127.0.0.1:") + QByteArray::number(options->devtoolsPort));
    SxWebPage::setConsolePrinted(options->console);
    SxSceneGraph::choose(argumentList(argc, argv));
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sx"));
    QApplication::setApplicationDisplayName(QStringLiteral("sx"));
    // The add-in picks its catalogue by the default locale when the module loads.
    if (!options->language.isEmpty())
        QLocale::setDefault(QLocale(options->language));

    int code = 0;
    {
        SxHost host(*options, *profile);
        if (!host.start(&message)) {
            printTo(stderr, QStringLiteral("sx: ") + message);
            code = 1;
        } else {
            SxStartupActions actions(host);
            std::unique_ptr<SxTestControl> control;
            if (SxTestControl::isEnabled())
                control = std::make_unique<SxTestControl>(host);
            code = application.exec();
        }
        host.stop();
    }
    return code;
}
