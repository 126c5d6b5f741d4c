/*
 * Draws a soft shadow around another window by means of a separate, slightly larger window that
 * follows it. The target's events arrive through an event filter and lead to followTarget(), which
 * sets geometry, mask and visibility together. Painting, masking and edge detection all rely on
 * the same layout: a ring m_shadowWidth wide around the target's frame. When resizable, the ring
 * also serves as a resize handle: a press starts a system resize of the target, whose resize
 * events then bring the border along.
 */
#include "host/ui/HostShadowBorder.h"

#include "host/ui/HostCompositor.h"

#include <QEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QRegion>
#include <QWindow>

namespace {

const QColor shadowColor(0, 0, 0, 48);

Qt::WindowFlags borderFlags(bool resizable)
{
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint |
                            Qt::WindowDoesNotAcceptFocus;
    // A border that can't resize lets the mouse through to whatever lies below it.
    if (!resizable)
        flags |= Qt::WindowTransparentForInput;
    return flags;
}

QGradientStops fadingStops()
{
    QColor clear = shadowColor;
    // Only the alpha changes, so the colour stays black along the whole fade.
    clear.setAlpha(0);
    return {{0.0, shadowColor}, {1.0, clear}};
}

} // namespace

HostShadowBorder::HostShadowBorder(QWidget* target, QWidget* parent, bool resizable,
                                   int shadowWidth)
    : QWidget(parent, borderFlags(resizable))
    , m_target(target)
    , m_resizable(resizable)
    , m_shadowWidth(qMax(0, shadowWidth))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    if (m_target) {
        m_target->installEventFilter(this);
        // The target may already be on screen, in which case no Show event would come to start the
        // border.
        followTarget();
    }
}

HostShadowBorder::~HostShadowBorder()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

bool HostShadowBorder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
            followTarget();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HostShadowBorder::followTarget()
{
    const bool shown =
        m_target && m_target->isVisible() && !m_target->isMinimized() && m_shadowWidth > 0;
    if (!shown) {
        hide();
        // Forgetting the answer makes the next appearance ask again, so a compositor started or
        // stopped meanwhile is noticed.
        m_composited.reset();
        return;
    }
    const int w = m_shadowWidth;
    // A target frame at (100, 100) of 400 by 300 with a width of 10 gives a border at (90, 90) of
    // 420 by 320. The mask is computed from rect(), so the geometry has to be set first.
    setGeometry(m_target->frameGeometry().adjusted(-w, -w, w, w));
    fitMaskToRing();
    if (isVisible())
        return;
    // Without a compositor a see-through window reaches the screen black: no shadow at all then.
    // Asked once each time the target comes up, not at every move.
    if (!m_composited)
        m_composited = HostCompositor::isRunning();
    if (*m_composited)
        show();
}

void HostShadowBorder::fitMaskToRing()
{
    // The window lies over its target: only the ring may belong to it, whatever it paints.
    const int w = m_shadowWidth;
    const QRegion ring = QRegion(rect()).subtracted(QRegion(rect().adjusted(w, w, -w, -w)));
    // A plain move leaves the ring unchanged, and the comparison spares the window system a new
    // mask.
    if (mask() != ring)
        setMask(ring);
}

void HostShadowBorder::paintEvent(QPaintEvent*)
{
    const int w = m_shadowWidth;
    if (w <= 0)
        return;
    QPainter painter(this);
    // Source mode replaces pixels instead of blending, so the fill really clears the window and
    // the gradients write their own alpha.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    const QRect inner = rect().adjusted(w, w, -w, -w);
    const QGradientStops stops = fadingStops();

    auto side = [&](const QRect& area, const QPointF& from, const QPointF& to) {
        QLinearGradient gradient(from, to);
        gradient.setStops(stops);
        painter.fillRect(area, gradient);
    };
    // Each strip fades from the inner edge to the outer one. QRect::right() and bottom() name the
    // last pixel inside, hence the + 1: with a width of 420 and a ring of 10, inner.right() is 409
    // and the right strip starts at 410.
    side(QRect(inner.left(), 0, inner.width(), w), QPointF(0, w), QPointF(0, 0));
    side(QRect(inner.left(), inner.bottom() + 1, inner.width(), w), QPointF(0, inner.bottom() + 1),
         QPointF(0, height()));
    side(QRect(0, inner.top(), w, inner.height()), QPointF(w, 0), QPointF(0, 0));
    side(QRect(inner.right() + 1, inner.top(), w, inner.height()), QPointF(inner.right() + 1, 0),
         QPointF(width(), 0));

    auto corner = [&](const QRect& area, const QPointF& centre) {
        // The radius equals the strip width, so corner and strip have the same alpha at the same
        // distance and meet without a seam. Beyond the radius the last, clear stop continues,
        // which rounds the outer corner.
        QRadialGradient gradient(centre, w);
        gradient.setStops(stops);
        painter.fillRect(area, gradient);
    };
    corner(QRect(0, 0, w, w), QPointF(w, w));
    corner(QRect(inner.right() + 1, 0, w, w), QPointF(inner.right() + 1, w));
    corner(QRect(0, inner.bottom() + 1, w, w), QPointF(w, inner.bottom() + 1));
    corner(QRect(inner.right() + 1, inner.bottom() + 1, w, w),
           QPointF(inner.right() + 1, inner.bottom() + 1));
}

Qt::Edges HostShadowBorder::edgesAt(const QPoint& pos) const
{
    const int w = m_shadowWidth;
    // A corner sets two edges: in a border of 420 by 320 with a ring of 10, (5, 5) gives left and
    // top, while (415, 100) gives only right.
    Qt::Edges edges;
    if (pos.x() < w)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - w)
        edges |= Qt::RightEdge;
    if (pos.y() < w)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - w)
        edges |= Qt::BottomEdge;
    return edges;
}

void HostShadowBorder::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = edgesAt(event->pos());
    if (!m_resizable || event->button() != Qt::LeftButton || !edges || !m_target) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The resize is asked of the target's window, not of this one. The handle is null until the
    // target has a native window; the press is then accepted without any resize.
    if (QWindow* window = m_target->windowHandle())
        window->startSystemResize(edges);
    event->accept();
}
