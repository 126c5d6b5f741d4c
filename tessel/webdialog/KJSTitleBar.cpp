/*
 * Draws the title and close button and turns mouse events into hover, press, click or window
 * movement. The button is an action object, not a child widget: the bar places it, hit-tests it
 * and paints it by hand. It is made at the first show, so the other methods accept its absence. A
 * press on the button marks it sunken and a release on it while sunken is a click; a press
 * elsewhere starts a window drag, by the platform if it can, otherwise by moving the window with
 * each mouse move.
 */
#include "KJSTitleBar.h"

#include "core/UiHelpers.h"
#include "host/base/HostApplication.h"
#include "host/ui/HostActionStyleOption.h"
#include "host/ui/HostDrawHelper.h"
#include "host/ui/HostFrameAction.h"
#include "host/ui/HostHitTestEvent.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace tessel {

namespace {
constexpr int barHeight = 46;
constexpr int buttonBand = 28;
constexpr int buttonSize = 16;
constexpr int titlePixelSize = 20;

const QColor lightBackground(0xFF, 0xFF, 0xFF);
const QColor darkBackground(0x32, 0x32, 0x33);
const QColor lightTitle(0x24, 0x2F, 0x44);
const QColor darkTitle(255, 255, 255, 242);

// Truncates to whole pixels: a scaled length of 57.5 becomes 57.
int scaled(double length)
{
    return int(scaleForDpi(length));
}

// QMouseEvent::globalPos() is deprecated on Qt 6, whose globalPosition() Qt 5 lacks.
QPoint globalPointOf(const QMouseEvent* mouse)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return mouse->globalPosition().toPoint();
#else
    return mouse->globalPos();
#endif
}

QIcon iconNamed(const char* name)
{
    HostApplication* application = HostApplication::instance();
    return application ? application->loadIcon(QString::fromLatin1(name)) : QIcon();
}
} // namespace

KJSTitleBar::KJSTitleBar(QWidget* parent)
    : QWidget(parent)
    , m_lightCloseIcon(iconNamed("Tessel/webDialog/light_close_normal"))
    , m_darkCloseIcon(iconNamed("Tessel/webDialog/dark_close_normal"))
    , m_hoverCloseIcon(iconNamed("Tessel/webDialog/close_hover"))
{
    m_darkIconShown = isDarkSkinActive() ? 1 : 0;
    // Without tracking, moves arrive only while a button is held, and the hover look would not
    // follow the mouse.
    setMouseTracking(true);
    setFixedHeight(scaled(barHeight));
    setProperty("qtspyName", QStringLiteral("KJSTitleBar"));
}

KJSTitleBar::~KJSTitleBar() = default;

void KJSTitleBar::setTitle(const QString& title)
{
    m_title = title;
    update();
}

QSize KJSTitleBar::sizeHint() const
{
    return QSize(width(), scaled(barHeight));
}

HostFrameAction* KJSTitleBar::closeAction() const
{
    return m_closeAction.data();
}

void KJSTitleBar::onCloseButtonClicked()
{
    emit aboutToClose();
}

// Later shows, such as after hiding the dialog, keep the first action; a second pass would add
// another action and connection.
void KJSTitleBar::showEvent(QShowEvent*)
{
    if (m_initialized)
        return;
    setCloseAction(createCloseAction());
    connect(m_closeAction, SIGNAL(triggered(bool)), this, SLOT(onCloseButtonClicked()));
    m_initialized = true;
}

HostFrameAction* KJSTitleBar::createCloseAction()
{
    auto* action = new HostFrameAction(normalCloseIcon(), QString(), this);
    action->setDrawBackground(false);
    action->setIconSize(QSize(scaled(buttonSize), scaled(buttonSize)));
    action->setButtonSize(QSize(scaled(buttonSize), scaled(buttonSize)));
    action->setProperty("qtspyName", QStringLiteral("KJSTitleBar_action"));
    return action;
}

void KJSTitleBar::setCloseAction(HostFrameAction* action)
{
    if (!action)
        return;
    m_closeAction = action;
    updateActionGeometry();
}

// Right-aligns the button inside the margins and centres it in the band below the top margin. At
// scale 1, a bar 420 wide with margins of 24 at the sides and 18 on top puts a 16-pixel button at
// x = 420 - 24 - 16 = 380 and y = 18 + (28 - 16) / 2 = 24. It runs when the action is set and on
// resize, so a change of margins alone does not move the button.
void KJSTitleBar::updateActionGeometry()
{
    const int w = sizeHint().width();
    const QMargins m = contentsMargins();
    const int band = scaled(buttonBand);
    if (!m_closeAction || m_closeAction->size().isEmpty())
        return;
    const QSize size = m_closeAction->size();
    const int x = w - m.right() - size.width();
    const int y = int(m.top() + (band - size.height()) * 0.5);
    m_closeAction->setGeometry(QRect(QPoint(x, y), size));
}

HostFrameAction* KJSTitleBar::actionAt(const QPoint& pos) const
{
    if (!isVisible() || !m_closeAction)
        return nullptr;
    return m_closeAction->geometry().contains(pos) ? m_closeAction.data() : nullptr;
}

void KJSTitleBar::setActionIcon(const QIcon& icon)
{
    if (m_closeAction && !m_closeAction->size().isEmpty())
        m_closeAction->setIcon(icon);
}

QIcon KJSTitleBar::normalCloseIcon() const
{
    return isDarkSkinActive() ? m_darkCloseIcon : m_lightCloseIcon;
}

// Runs in each paint; the remembered skin keeps the icon from being set again while the skin stays
// the same.
void KJSTitleBar::refreshCloseIcon()
{
    const int dark = isDarkSkinActive() ? 1 : 0;
    if (dark == m_darkIconShown)
        return;
    setActionIcon(normalCloseIcon());
    m_darkIconShown = dark;
}

bool KJSTitleBar::event(QEvent* event)
{
    // Compared as an int so that the host's own event number can stand beside Qt's.
    switch (int(event->type())) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // These events end here: QWidget's own mouse handlers are not called for them.
        return handleMouseEvent(event);
    case QEvent::Resize:
        updateActionGeometry();
        return QWidget::event(event);
    case HostHitTestEvent::HitTest: {
        auto* hitTest = static_cast<HostHitTestEvent*>(event);
        // The button is left out of the caption, so a press on it is a click and not the start of
        // a drag.
        if (actionAt(hitTest->pos()))
            return QWidget::event(event);
        hitTest->setResult(HostHitTestEvent::Caption);
        // This point is off the button, so the call takes the hover look away even when no
        // ordinary mouse move follows.
        handleMouseMove(hitTest->pos());
        update();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

bool KJSTitleBar::handleMouseEvent(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint pos = mouse->pos();
    QPointer<KJSTitleBar> self(this);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            if (!handleMousePress(pos))
                beginWindowDrag(pos, globalPointOf(mouse));
            update();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton) {
            // Cleared before the click is handled, since that may destroy the bar.
            m_dragging = false;
            handleMouseRelease(pos);
            // A click on the button may have closed the dialog and the bar with it.
            if (self)
                update();
        }
        break;
    default:
        // Testing the held button as well stops the window from following the mouse if the release
        // went elsewhere.
        if (m_dragging && (mouse->buttons() & Qt::LeftButton))
            dragWindow(globalPointOf(mouse));
        handleMouseMove(pos);
        update();
        break;
    }
    return true;
}

// Starts a move only where the hit test says caption. If the platform accepts the system move, it
// does the rest and m_dragging stays false; otherwise the start positions are kept for
// dragWindow().
void KJSTitleBar::beginWindowDrag(const QPoint& pos, const QPoint& globalPos)
{
    if (HostHitTestEvent::query(this, pos) != HostHitTestEvent::Caption)
        return;
    QWidget* frame = window();
    QWindow* handle = frame->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_dragging = true;
    m_dragStart = globalPos;
    m_windowStart = frame->pos();
}

void KJSTitleBar::dragWindow(const QPoint& globalPos)
{
    // Measured from the start of the drag, so steps do not add up rounding or lost moves. With the
    // press at (500, 300), the window at (100, 50) and the mouse now at (530, 310), the window
    // goes to (130, 60).
    window()->move(m_windowStart + (globalPos - m_dragStart));
}

void KJSTitleBar::handleMouseMove(const QPoint& pos)
{
    m_hoverAction = actionAt(pos);
    if (!m_closeAction)
        return;
    if (m_hoverAction == m_closeAction) {
        m_closeAction->addState(QStyle::State_MouseOver);
        setActionIcon(m_hoverCloseIcon);
    } else {
        m_closeAction->removeState(QStyle::State_MouseOver);
        setActionIcon(normalCloseIcon());
    }
}

HostFrameAction* KJSTitleBar::handleMousePress(const QPoint& pos)
{
    HostFrameAction* action = actionAt(pos);
    if (m_closeAction) {
        if (action == m_closeAction)
            m_closeAction->addState(QStyle::State_Sunken);
        else
            m_closeAction->removeState(QStyle::State_Sunken);
    }
    // Null tells handleMouseEvent() that the press missed the button and may start a drag.
    return action;
}

void KJSTitleBar::handleMouseRelease(const QPoint& pos)
{
    QPointer<HostFrameAction> action = actionAt(pos);
    // Sunken means the press was on the button too. Pressing there and releasing elsewhere
    // triggers nothing and just clears the state below.
    if (action && action->hasState(QStyle::State_Sunken)) {
        // Slots run by either signal may delete the bar, so it is checked after each before a
        // member is touched.
        QPointer<KJSTitleBar> self(this);
        action->trigger();
        if (!self)
            return;
        // The action may have gone while the bar lives; its guarded pointer then passes null.
        emit trigger(action.data());
        if (!self)
            return;
    }
    if (m_closeAction)
        m_closeAction->removeState(QStyle::State_Sunken);
}

void KJSTitleBar::paintEvent(QPaintEvent*)
{
    const bool dark = isDarkSkinActive();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(dark ? darkBackground : lightBackground, Qt::SolidPattern));
    // The lower corners stay square where the bar meets the page area.
    painter.drawPath(
        HostDrawHelper::boundPath(rect(), 2, HostDrawHelper::TopLeft | HostDrawHelper::TopRight));

    const QRect content = contentsRect();
    // Taking the left margin off the width once more keeps the text clear of the button. In a
    // 420-wide bar with side margins of 24, the content is 372 wide and the text 348, ending at
    // 372, before the button at 380.
    const QRect textArea =
        QRect(content.left(), content.top(), content.width() - content.left(), content.height())
            .translated(0, -1);
    QFont font;
    font.setFamily(uiFontFamily());
    font.setPixelSize(scaled(titlePixelSize));
    painter.setFont(font);
    painter.setPen(dark ? darkTitle : lightTitle);
    painter.save();
    painter.setClipRect(textArea);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    // Lifts the clip, which would otherwise cut off the button to the right of the text.
    painter.restore();

    // Done before drawing, so a skin change shows the matching icon in this same paint.
    refreshCloseIcon();
    if (m_closeAction) {
        HostActionStyleOption option(1);
        option.rect = m_closeAction->geometry();
        m_closeAction->draw(&painter, &option);
    }
}

} // namespace tessel
