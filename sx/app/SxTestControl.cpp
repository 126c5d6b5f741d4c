/*
 * Lets a test drive the running program through lines of text on standard input. A socket notifier
 * wakes readCommands(), which gathers bytes in m_buffer, cuts them into lines and hands each to
 * run(); run() picks the helper, and its bool becomes the "ok" or "failed" answer on standard
 * error. Apart from that buffer little is kept between commands: the current main window, pane and
 * dialogs are looked up afresh each time. Add-in widgets are recognised by the class names Qt
 * reports for them, and panes and dialogs are opened through the same script call that the startup
 * actions use.
 */
#include "SxTestControl.h"

#include "SxHost.h"
#include "SxMainWindow.h"
#include "SxServices.h"
#include "browser/SxPageReloader.h"
#include "browser/SxSpareView.h"

#include "js/SxBrowsersGroup.h"
#include "js/SxHostCall.h"
#include "js/SxPageContext.h"
#include "js/SxWebPage.h"

#include "host/taskpane/HostTaskPaneContainer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QSocketNotifier>
#include <QStackedLayout>
#include <QWebEngineView>

#include <csignal>
#include <cstdio>
#include <functional>
#include <unistd.h>

SxTestControl::SxTestControl(SxHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_notifier(new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this))
{
    // The notifier fires from the event loop of this object's thread, so commands touch widgets
    // there directly and need no locking.
    connect(m_notifier, &QSocketNotifier::activated, this, &SxTestControl::readCommands);
}

bool SxTestControl::isEnabled()
{
    // Being set is enough: a variable with an empty value also turns the control on.
    return qEnvironmentVariableIsSet("SX_E2E_CONTROL");
}

// Takes whatever has arrived, then runs each complete line in order. A line may come in pieces:
// "skin da" waits in m_buffer, and a following "rk\nquit\n" completes it, so "skin dark" runs and
// then "quit". Text with no newline after it is never run.
void SxTestControl::readCommands()
{
    char chunk[4096];
    // One read per wake-up: the notifier has just reported input, so this does not stall the event
    // loop waiting for some. Anything beyond 4096 bytes stays in the pipe and wakes the notifier
    // again.
    const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (count <= 0) {
        // A closed input keeps counting as readable, so a notifier left on would fire again and
        // again and keep the event loop busy. A read error ends the control in the same way.
        m_notifier->setEnabled(false); // end of input: nothing more will come
        return;
    }
    m_buffer.append(chunk, int(count));
    int end = -1;
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QString command = QString::fromUtf8(m_buffer.left(end)).trimmed();
        // The line leaves the buffer before it runs. Should a command spin a nested event loop and
        // readCommands() be entered again, the same line is not run twice.
        m_buffer.remove(0, end + 1);
        if (command.isEmpty())
            continue;
        const bool ok = run(command);
        std::fprintf(stderr, "sx-control: %s %s\n", qPrintable(command), ok ? "ok" : "failed");
        std::fflush(stderr);
    }
}

// Matches whole commands by equality and those with an argument by their prefix, trailing space
// included. The result says whether the command could be carried out; effects that need the event
// loop, such as a page loading, may still be to come when "ok" is printed.
bool SxTestControl::run(const QString& command)
{
    if (command == QLatin1String("skin dark") || command == QLatin1String("skin light")) {
        // Only the two exact commands get here, so the ending decides: "skin dark" passes true,
        // "skin light" false.
        m_host.services().skin.setDarkSkin(command.endsWith(QLatin1String("dark")));
        return true;
    }
    if (command == QLatin1String("reopen-ribbon")) {
        SxMainWindow* window = m_host.currentMainWindow();
        if (window)
            window->reopenRibbonTabs();
        return window != nullptr;
    }
    if (command == QLatin1String("new-window"))
        return m_host.openMainWindow() != nullptr;
    if (command == QLatin1String("close-window")) {
        SxMainWindow* window = m_host.currentMainWindow();
        // close() returns false when the window refuses to close, and the command then answers
        // "failed".
        return window && window->close();
    }
    if (command == QLatin1String("kill-pane-renderer"))
        return killPaneRenderer();
    if (command == QLatin1String("kill-dialog-renderer"))
        return killDialogRenderer();
    if (command == QLatin1String("kill-spare-renderer"))
        return killSpareRenderer();
    if (command == QLatin1String("retry-pane"))
        return retryPane();
    if (command == QLatin1String("retry-dialog"))
        return retryDialog();
    if (command == QLatin1String("accept-page-dialogs"))
        return acceptPageDialogs();
    if (command == QLatin1String("reload-focused"))
        return m_host.pageReloader().reloadFocused();
    // The prefix "key " is four characters long, so "key Ctrl+R" leaves "Ctrl+R" to be parsed as a
    // key sequence.
    if (command.startsWith(QLatin1String("key ")))
        return sendKey(QKeySequence(command.mid(4)));
    if (command == QLatin1String("focus-pane"))
        return focusViewIn(paneContainer());
    if (command == QLatin1String("focus-dialog"))
        return focusDialog();
    if (command == QLatin1String("hide-pane") || command == QLatin1String("show-pane"))
        return showPane(command == QLatin1String("show-pane"));
    if (command.startsWith(QLatin1String("open-pane ")))
        return openPane(command.mid(int(qstrlen("open-pane "))).trimmed());
    if (command.startsWith(QLatin1String("open-dialog ")))
        return openDialog(command.mid(int(qstrlen("open-dialog "))).trimmed());
    if (command == QLatin1String("reshow-dialog"))
        return callAsStartPage(QStringLiteral("reshowDialog"), {});
    if (command.startsWith(QLatin1String("resize-window ")))
        return resizeWindow(command.mid(int(qstrlen("resize-window "))));
    if (command == QLatin1String("main-window"))
        return reportMainWindow();
    if (command == QLatin1String("pane-bridge-keys"))
        return reportPaneBridgeKeys();
    if (command == QLatin1String("top-levels")) {
        reportTopLevels();
        return true;
    }
    if (command == QLatin1String("front-pages")) {
        reportFrontPages();
        return true;
    }
    if (command == QLatin1String("dialog-geometry"))
        return reportDialogGeometry();
    if (command.startsWith(QLatin1String("grab-root ")))
        return grabRootWindow(command.mid(int(qstrlen("grab-root "))).trimmed());
    if (command == QLatin1String("quit")) {
        // This asks the event loop to end, not the process to stop here, so the answer to "quit"
        // is still printed.
        QCoreApplication::quit();
        return true;
    }
    // Unknown commands end here, and so does a prefix command without its argument: trimming has
    // turned "open-pane " into "open-pane", which no longer matches.
    return false;
}

void SxTestControl::reportTopLevels()
{
    QStringList visible;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible << QString::fromLatin1(widget->metaObject()->className());
    }
    // Qt promises no order for its top-level widgets; sorting makes the line the same for the same
    // set of windows.
    visible.sort();
    QWidget* active = QApplication::activeWindow();
    std::fprintf(stderr, "sx-control: top-levels [%s] active %s\n",
                 qPrintable(visible.join(QLatin1Char(','))),
                 active ? active->metaObject()->className() : "none");
    std::fflush(stderr);
}

namespace {

const char kWebDialogClass[] = "tessel::KJSWebDialog";

// Compares the exact class name, so a subclass with its own meta-object would not match. Hidden
// dialogs are included; callers that need a visible one check for themselves.
QList<QWidget*> webDialogs()
{
    QList<QWidget*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qstrcmp(widget->metaObject()->className(), kWebDialogClass) == 0)
            dialogs << widget;
    }
    return dialogs;
}

// Kills the renderer of the first view in `root` that has one and that `which` takes.
bool killRendererIn(const QWidget* root,
                    const std::function<bool(const QWebEngineView*)>& which = nullptr)
{
    if (!root)
        return false;
    for (QWebEngineView* view : root->findChildren<QWebEngineView*>()) {
        const qint64 pid = view->page() ? view->page()->renderProcessPid() : 0;
        // The pid must be positive: kill() with 0 would signal sx's own process group. SIGKILL
        // cannot be caught, so the renderer dies as in a crash. True means only that the signal
        // was sent; the view learns of the death later.
        if (pid > 0 && (!which || which(view)))
            return ::kill(pid_t(pid), SIGKILL) == 0;
    }
    return false;
}

// Presses retry on the first visible error widget under `root` by calling its method by name. With
// no such widget showing, or no invokable method of that name, the result is false.
bool retryIn(const QWidget* root)
{
    if (!root)
        return false;
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        if (qstrcmp(widget->metaObject()->className(), "tessel::KBrowserErrorWidget") == 0 &&
            widget->isVisible())
            return QMetaObject::invokeMethod(widget, "errorWidgetRetry");
    }
    return false;
}

// Tells the add-in's page stack from other stacked layouts in the same window. One page whose
// class name starts with the eight characters "tessel::" is enough, so
// "tessel::KBrowserErrorWidget" marks its stack.
bool holdsAddinPages(const QStackedLayout* stack)
{
    for (int i = 0; i < stack->count(); ++i) {
        const QWidget* page = stack->widget(i);
        if (page && qstrncmp(page->metaObject()->className(), "tessel::", 8) == 0)
            return true;
    }
    return false;
}

// The page in front of the add-in's page stack under `root`, or null.
const QWidget* frontWidgetIn(const QWidget* root)
{
    if (!root)
        return nullptr;
    // Layouts are QObject children of the widgets they manage, which is why findChildren() reaches
    // them. The first matching stack with a current page wins.
    for (const QStackedLayout* stack : root->findChildren<QStackedLayout*>()) {
        if (holdsAddinPages(stack) && stack->currentWidget())
            return stack->currentWidget();
    }
    return nullptr;
}

// The class of the page in front of the add-in's page stack under `root`, or "none".
QString frontPageIn(const QWidget* root)
{
    const QWidget* page = frontWidgetIn(root);
    return page ? QString::fromLatin1(page->metaObject()->className()) : QStringLiteral("none");
}

// The text line of the loading or failure page in front under `root`, or empty.
QString frontTextIn(const QWidget* root)
{
    const QWidget* page = frontWidgetIn(root);
    const auto* label =
        page ? page->findChild<const QLabel*>(QStringLiteral("textLabel")) : nullptr;
    return label ? label->text() : QString();
}

} // namespace

HostTaskPaneContainer* SxTestControl::paneContainer() const
{
    SxMainWindow* window = m_host.currentMainWindow();
    return window ? window->taskPaneContainer() : nullptr;
}

bool SxTestControl::killPaneRenderer()
{
    return killRendererIn(paneContainer());
}

bool SxTestControl::killDialogRenderer()
{
    const QList<QWidget*> dialogs = webDialogs();
    // Works only with exactly one web dialog. With none, or with several, the command fails
    // instead of picking one; a hidden dialog counts too.
    return dialogs.size() == 1 && killRendererIn(dialogs.first());
}

bool SxTestControl::killSpareRenderer()
{
    // The search covers the whole main window, where the pane's view lives as well; the filter
    // keeps the kill to a parked spare.
    return killRendererIn(m_host.currentMainWindow(),
                          [](const QWebEngineView* view) { return SxSpareView::isParked(view); });
}

bool SxTestControl::retryPane()
{
    return retryIn(paneContainer());
}

bool SxTestControl::retryDialog()
{
    const QList<QWidget*> dialogs = webDialogs();
    return dialogs.size() == 1 && retryIn(dialogs.first());
}

void SxTestControl::reportFrontPages()
{
    QJsonArray dialogs;
    for (const QWidget* dialog : webDialogs())
        dialogs.append(frontPageIn(dialog));
    int views = 0;
    int spares = 0;
    // Counts hidden and nested views too, not just top-level ones. Spares are part of the total:
    // one pane view and one parked spare give webViews 2 and spareViews 1.
    for (const QWidget* widget : QApplication::allWidgets()) {
        if (!qobject_cast<const QWebEngineView*>(widget))
            continue;
        ++views;
        spares += SxSpareView::isParked(widget) ? 1 : 0;
    }
    const QJsonObject report{{QStringLiteral("pane"), frontPageIn(paneContainer())},
                             {QStringLiteral("paneText"), frontTextIn(paneContainer())},
                             {QStringLiteral("dialogs"), dialogs},
                             {QStringLiteral("webViews"), views},
                             {QStringLiteral("spareViews"), spares}};
    std::fprintf(stderr, "sx-control: front-pages %s\n",
                 QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    std::fflush(stderr);
}

bool SxTestControl::reportDialogGeometry()
{
    for (QWidget* widget : webDialogs()) {
        if (!widget->isVisible())
            continue;
        // The frame geometry includes the window manager's title bar and borders, in screen
        // coordinates.
        const QRect frame = widget->frameGeometry();
        std::fprintf(stderr, "sx-control: dialog-geometry %d %d %d %d\n", frame.x(), frame.y(),
                     frame.width(), frame.height());
        std::fflush(stderr);
        return true;
    }
    return false;
}

bool SxTestControl::grabRootWindow(const QString& path)
{
    // The X server's own picture of the screen, as a person sees it: no widget paints it.
    QScreen* screen = QGuiApplication::primaryScreen();
    // An empty path fails before anything is grabbed. The format is PNG whatever the file's
    // extension, and a failed write makes the command fail.
    return screen && !path.isEmpty() && screen->grabWindow(0).save(path, "PNG");
}

bool SxTestControl::acceptPageDialogs()
{
    // Every visible message box is accepted, not just the first; "ok" means there was at least
    // one.
    bool accepted = false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box && box->isVisible()) {
            box->accept();
            accepted = true;
        }
    }
    return accepted;
}

// The pane's bridge keys and function numbers, so a test can hand them to a page and check that
// they open and call nothing there. Only the test's own standard input can ask for them.
bool SxTestControl::reportPaneBridgeKeys()
{
    SxMainWindow* window = m_host.currentMainWindow();
    HostTaskPaneContainer* container = window ? window->taskPaneContainer() : nullptr;
    if (!container)
        return false;
    for (QWebEngineView* view : container->findChildren<QWebEngineView*>()) {
        // Views whose page is not an SxWebPage, or has no current context, are passed over; the
        // first one that has a context is reported.
        auto* page = qobject_cast<SxWebPage*>(view->page());
        const std::shared_ptr<SxPageContext> context = page ? page->currentContext() : nullptr;
        if (!context)
            continue;
        QJsonObject keys =
            SxBridgeProtocol::formatHello(context->id().second, QString(), context->describe());
        // The two keys join the fields of the hello object, so the test reads everything from one
        // JSON line.
        keys.insert(QStringLiteral("pageKey"), page->keysForTests().pageKey());
        keys.insert(QStringLiteral("documentKey"), page->keysForTests().documentKey());
        std::fprintf(stderr, "sx-control: pane-bridge-keys %s\n",
                     QJsonDocument(keys).toJson(QJsonDocument::Compact).constData());
        std::fflush(stderr);
        return true;
    }
    return false;
}

// A key as the keyboard would send it to the widget with the focus (or the active window).
bool SxTestControl::sendKey(const QKeySequence& sequence)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target || sequence.isEmpty())
        return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 stores a key combination object where Qt 5 has a plain int; both give the same packed
    // number. Only the first combination of a sequence is sent.
    const int combined = sequence[0].toCombined();
#else
    const int combined = sequence[0];
#endif
    // The packed number holds the key in its low bits and the modifiers in its high bits: Ctrl+R
    // is 0x04000052, which splits into key 0x52 and modifier 0x04000000.
    const auto key = Qt::Key(combined & ~Qt::KeyboardModifierMask);
    const auto modifiers = Qt::KeyboardModifiers(combined & Qt::KeyboardModifierMask);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    // sendEvent() delivers at once and does not take ownership, so events on the stack are fine
    // and the press is handled before the release. They carry no text, only key and modifiers.
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    return true;
}

bool SxTestControl::focusViewIn(QWidget* holder)
{
    // value(0) gives null for an empty list, where first() would not be allowed.
    QWebEngineView* view = holder ? holder->findChildren<QWebEngineView*>().value(0) : nullptr;
    if (!view)
        return false;
    // Keyboard focus belongs to the active window, so the view's window is activated along with
    // it. A later "key" command goes to the widget that then has the focus.
    view->window()->activateWindow();
    view->setFocus(Qt::OtherFocusReason);
    return true;
}

bool SxTestControl::focusDialog()
{
    const QList<QWidget*> dialogs = webDialogs();
    return dialogs.size() == 1 && focusViewIn(dialogs.first());
}

bool SxTestControl::showPane(bool shown)
{
    HostTaskPaneContainer* container = paneContainer();
    if (!container)
        return false;
    container->setVisible(shown);
    return true;
}

// As --open-pane and --open-dialog do, at a moment the test chooses.
bool SxTestControl::callAsStartPage(const QString& function, const QJsonArray& arguments)
{
    // The call carries the start page's requested address and group, so it is made in that page's
    // name. It fails without a main window; otherwise the call's own result is the answer.
    SxMainWindow* window = m_host.currentMainWindow();
    return window && SxHostCall::call(m_host.services().jsCore, m_host.startGroup(),
                                      window->startView()->page()->requestedUrl(),
                                      QStringLiteral("Extension"), function, arguments);
}

bool SxTestControl::openPane(const QString& url)
{
    return callAsStartPage(QStringLiteral("showTaskPane"), {url, QStringLiteral("Pane")});
}

bool SxTestControl::openDialog(const QString& url)
{
    // The same arguments as SxStartupActions::openDialog(), except for a fixed title that no
    // translation changes.
    return callAsStartPage(QStringLiteral("showDialog"),
                           {url, QStringLiteral("Dialog"), 640, 480, false});
}

bool SxTestControl::resizeWindow(const QString& size)
{
    // Skipping empty parts tolerates extra spaces: " 800  600" still gives two parts. One or three
    // parts make the command fail.
    const QStringList parts = size.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    SxMainWindow* window = m_host.currentMainWindow();
    if (!window || parts.size() != 2)
        return false;
    // resize() sets the size without the window frame, while "main-window" reports it with the
    // frame, so the reported numbers can be larger than those asked for.
    window->resize(parts[0].toInt(), parts[1].toInt());
    return true;
}

// The current main window's chrome as a person sees it: its size beside the screen's, whether
// the task pane dock shows, and the size of sx's own font.
bool SxTestControl::reportMainWindow()
{
    SxMainWindow* window = m_host.currentMainWindow();
    if (!window)
        return false;
    // The available area leaves out space reserved by the desktop, such as panels. Without a
    // screen the empty rectangle reports 0 by 0.
    const QRect screen = window->screen() ? window->screen()->availableGeometry() : QRect();
    HostTaskPaneContainer* container = window->taskPaneContainer();
    // QFontInfo describes the font actually in use, so the pixel size is known even if the font
    // was set in points.
    const QJsonObject report{{QStringLiteral("width"), window->frameGeometry().width()},
                             {QStringLiteral("height"), window->frameGeometry().height()},
                             {QStringLiteral("screenWidth"), screen.width()},
                             {QStringLiteral("screenHeight"), screen.height()},
                             {QStringLiteral("dockVisible"), container && container->isVisible()},
                             {QStringLiteral("fontPixels"), QFontInfo(window->font()).pixelSize()}};
    std::fprintf(stderr, "sx-control: main-window %s\n",
                 QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
    std::fflush(stderr);
    return true;
}
