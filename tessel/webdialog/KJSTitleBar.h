#pragma once

#include <QIcon>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class HostFrameAction;

namespace tessel {

// The web dialog's top strip: the title on the dialog's background and one close button. The
// bar tracks hover and press on the button itself, turns a complete click into aboutToClose(),
// and answers the window toolkit's hit test with "caption" everywhere else, so the frameless
// dialog can be dragged by it.
class KJSTitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit KJSTitleBar(QWidget* parent = nullptr);
    ~KJSTitleBar() override;

    void setTitle(const QString& title);
    QString title() const { return m_title; }

    QSize sizeHint() const override;

    // The close button; null before the first show.
    HostFrameAction* closeAction() const;

signals:
    void aboutToClose();
    void trigger(HostFrameAction* action);

public slots:
    void onCloseButtonClicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

    virtual void handleMouseMove(const QPoint& pos);
    virtual HostFrameAction* handleMousePress(const QPoint& pos);
    virtual void handleMouseRelease(const QPoint& pos);

private:
    HostFrameAction* createCloseAction();
    void setCloseAction(HostFrameAction* action);
    void updateActionGeometry();
    HostFrameAction* actionAt(const QPoint& pos) const;
    void setActionIcon(const QIcon& icon);
    QIcon normalCloseIcon() const;
    void refreshCloseIcon();

    bool handleMouseEvent(QEvent* event);
    void beginWindowDrag(const QPoint& pos, const QPoint& globalPos);
    void dragWindow(const QPoint& globalPos);

    bool m_initialized = false;
    QString m_title;
    QPointer<HostFrameAction> m_closeAction;
    QPointer<HostFrameAction> m_hoverAction;
    int m_darkIconShown = 0;
    QIcon m_lightCloseIcon;
    QIcon m_darkCloseIcon;
    QIcon m_hoverCloseIcon;

    // Moving the window by hand where the platform has no move of its own.
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_windowStart;
};

} // namespace tessel
