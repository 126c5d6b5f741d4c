#include "FuzzSupport.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

// Set here so that a plain run of a target needs no environment.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

// Leaks of libraries outside this project that the fuzz runs reach, each with the path it
// covers.
extern "C" const char* __lsan_default_suppressions()
{
    return
        // libixion 0.17 loses 32 bytes of its own each time it evaluates IF() with string
        // branches, e.g. IF(A1>0,"yes","no"). Its frames carry no frame pointers, so the
        // allocation's stack ends inside the library and only the module can be named.
        "leak:libixion-0.17.so\n"
        // Qt's offscreen platform keeps its screen for the life of the process.
        "leak:libqoffscreen.so\n"
        "leak:QScreen::QScreen\n"
        "leak:QPlatformScreen::QPlatformScreen\n"
        "leak:QWindowSystemInterface::handleScreenAdded\n"
        "leak:libfontconfig.so\n";
}

namespace fuzzsupport {

void startApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warnings (an offscreen window cannot be raised, ...) are no findings and would
    // drown libFuzzer's own report; a fatal message (a failed assertion) is one.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "fuzz: %s\n", qPrintable(text));
    });
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives as long as the process
}

QString textOf(const std::uint8_t* data, std::size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
}

void endInput()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

} // namespace fuzzsupport
