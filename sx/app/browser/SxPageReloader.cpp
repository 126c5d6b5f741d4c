/*
 * Reloads web views on a key press or after file changes. An application-wide event filter turns
 * the reload keys into a reload of one view, picked by focus and then by window. Separately, file
 * system notifications restart a single-shot timer, whose timeout reloads the views showing local
 * pages below the watched folder. Both paths skip views that carry the exclusion property.
 */
#include "SxPageReloader.h"

#include <QApplication>
#include <QDirIterator>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QWebEngineView>

Q_LOGGING_CATEGORY(lcSxReload, "sx.reload", QtInfoMsg)

namespace {

// A dynamic property that is not set reads as false, so a view counts as reloadable until
// excludeView marks it.
const char kExcluded[] = "sxNotReloaded";

bool isReloadKey(const QKeyEvent* event)
{
    const int key = event->key();
    // Modifiers must match exactly, so Ctrl+Shift+R is left to the page.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (key == Qt::Key_F5 && modifiers == Qt::NoModifier) ||
           (key == Qt::Key_R && modifiers == Qt::ControlModifier);
}

QWebEngineView* viewAround(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        // The nearest view decides: an excluded one ends the search instead of passing it to an
        // outer view.
        if (auto* view = qobject_cast<QWebEngineView*>(widget))
            return view->property(kExcluded).toBool() ? nullptr : view;
    }
    return nullptr;
}

QWebEngineView* firstPageViewIn(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QWebEngineView* view : window->findChildren<QWebEngineView*>()) {
        if (!view->property(kExcluded).toBool() && view->isVisible())
            return view;
    }
    return nullptr;
}

void reload(QWebEngineView* view)
{
    qCInfo(lcSxReload).noquote() << "reloading" << view->url().toString();
    view->reload();
}

} // namespace

SxPageReloader::SxPageReloader(QObject* parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    // Each change restarts the wait: changes at 0, 150 and 300 ms give one reload at about 500 ms.
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &SxPageReloader::reloadWatched);
    // Editors save in bursts (write, rename, touch): the reload waits for the last change.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        addFolderTree(path); // new files and folders
        m_settle.start();
    });
    qApp->installEventFilter(this);
}

SxPageReloader::~SxPageReloader() = default;

bool SxPageReloader::watch(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    // Symbolic links are resolved here and again for each page's path, so reloadWatched compares
    // like with like.
    m_folder = info.canonicalFilePath();
    addFolderTree(m_folder);
    return true;
}

void SxPageReloader::addFolderTree(const QString& folder)
{
    QStringList paths{folder};
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // The watcher drops a file that is removed or renamed away, so a save that replaces the file
    // needs its path added again.
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& path : paths) {
        if (!watched.contains(path))
            m_watcher.addPath(path);
    }
}

void SxPageReloader::excludeView(QWebEngineView* view, bool excluded)
{
    view->setProperty(kExcluded, excluded);
}

QList<QWebEngineView*> SxPageReloader::pageViews()
{
    QList<QWebEngineView*> views;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        for (QWebEngineView* view : window->findChildren<QWebEngineView*>()) {
            if (!view->property(kExcluded).toBool())
                views << view;
        }
    }
    return views;
}

void SxPageReloader::reloadWatched()
{
    // The slash keeps siblings out: /work/app must not match /work/app2/index.html.
    const QString prefix = m_folder + QLatin1Char('/');
    for (QWebEngineView* view : pageViews()) {
        const QUrl url = view->url();
        if (!url.isLocalFile())
            continue;
        // Empty when the file no longer exists, so such a page is not reloaded.
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (path.startsWith(prefix))
            reload(view);
    }
}

QWebEngineView* SxPageReloader::focusedView() const
{
    if (QWebEngineView* view = viewAround(QApplication::focusWidget()))
        return view;
    QWidget* active = QApplication::activeWindow();
    if (active && !qobject_cast<QMainWindow*>(active)) {
        if (QWebEngineView* view = firstPageViewIn(active))
            return view;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // With no active window, the first main window showing a page is used. An active dialog
        // without a page yields none, rather than reloading a pane behind it.
        if (qobject_cast<QMainWindow*>(window) && (window == active || !active)) {
            if (QWebEngineView* view = firstPageViewIn(window))
                return view;
        }
    }
    return nullptr;
}

bool SxPageReloader::reloadFocused()
{
    QWebEngineView* view = focusedView();
    if (!view)
        return false;
    reload(view);
    return true;
}

bool SxPageReloader::eventFilter(QObject* watched, QEvent* event)
{
    // Taken before a page or a widget sees it, in every window of sx.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isReloadKey(key) && watched->isWidgetType()) {
            // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of
            // triggering a shortcut; the reload happens on that press. Repeats of a held key are
            // swallowed without reloading.
            if (event->type() == QEvent::KeyPress && !key->isAutoRepeat())
                reloadFocused();
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
