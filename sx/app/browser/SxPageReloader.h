#pragma once

#include <QDir>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class QWebEngineView;

// Reloads pages for their authors: F5 or Ctrl+R reloads the page of the focused pane or dialog
// (in any window of sx), and a watched folder reloads every pane and dialog whose page lies in
// it once its files have stopped changing for a moment.
class SxPageReloader final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSettleMs = 200;

    explicit SxPageReloader(QObject* parent = nullptr);
    ~SxPageReloader() override;

    // Watches `folder` and everything below it; false when it is no folder.
    bool watch(const QString& folder);
    // The page of the view with the focus, else of the active dialog, else of the current main
    // window's pane; false when there is none.
    bool reloadFocused();
    // Every add-in view (panes and dialogs; sx's start pages are not the add-in's).
    static QList<QWebEngineView*> pageViews();
    // Marks a view that reloading leaves alone.
    static void excludeView(QWebEngineView* view, bool excluded = true);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFolderTree(const QString& folder);
    void reloadWatched();
    QWebEngineView* focusedView() const;

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_folder;
};
