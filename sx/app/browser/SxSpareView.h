#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

class QWebEngineView;
class QWidget;
class SxJsCore;
class SxWebPage;

// A view made ahead of need inside a main window, shown but outside the window's visible area,
// with about:blank loaded and a script run in each world the bridge uses: its renderer is
// running and warm when a pane asks for a view. Its page has no group and no bridge until it is
// handed over.
class SxSpareView final : public QObject
{
    Q_OBJECT

public:
    // `size`: the size the view will likely have once handed over; a page that starts at its
    // final size needs no new layout and frame after its load.
    SxSpareView(QWidget* window, SxJsCore* core, QSize size, QObject* parent = nullptr);
    ~SxSpareView() override;

    QWidget* window() const { return m_window; }
    // about:blank has loaded, the warm-up has run and the view is still there.
    bool isReady() const;
    // Moves the view into `container` without the hide and show a reparent would tell the page;
    // the spare is empty afterwards. The caller owns the view; the page goes with the view.
    QWebEngineView* takeInto(QWidget* container);
    SxWebPage* page() const { return m_page; }
    // Whether `view` is a spare's, not yet handed over.
    static bool isParked(const QWidget* view);

signals:
    // The spare's renderer has gone (killed, out of memory); the spare is of no more use.
    void rendererEnded();

private:
    void keepOutOfFocusChain();
    void warmUp();

    QPointer<QWidget> m_window;
    QPointer<QWebEngineView> m_view;
    QPointer<SxWebPage> m_page;
    QPointer<QWidget> m_parkedProxy;
    Qt::FocusPolicy m_proxyFocusPolicy = Qt::StrongFocus;
    bool m_loaded = false;
};
