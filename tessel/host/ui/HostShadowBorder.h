#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QPointer>
#include <QWidget>

#include <optional>

// A drop shadow around a frameless window: a see-through window of its own that follows the
// target's place, size and visibility and paints a fading ring `shadowWidth` wide around it.
// The window is masked to that ring, so it never covers the target, and it stays hidden where
// no compositor runs (see-through windows would be black there).
// A resizable border lets the user resize the target by dragging the ring; otherwise the ring
// takes no input at all.
class SXSDK_EXPORT HostShadowBorder : public QWidget
{
    Q_OBJECT

public:
    HostShadowBorder(QWidget* target, QWidget* parent, bool resizable, int shadowWidth);
    ~HostShadowBorder() override;

    QWidget* target() const { return m_target; }
    int shadowWidth() const { return m_shadowWidth; }
    bool isResizable() const { return m_resizable; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void followTarget();
    void fitMaskToRing();
    Qt::Edges edgesAt(const QPoint& pos) const;

    QPointer<QWidget> m_target;
    const bool m_resizable;
    const int m_shadowWidth;
    // Whether a compositor ran when the target last came up; unknown while it is hidden.
    std::optional<bool> m_composited;
};
