/*
 * Draws one image, light or dark by the active skin, turned about the widget's centre by an angle
 * that its owner moves on. The widget has no timer: each call of advance changes the angle and
 * asks for a repaint.
 */
#include "KBrowserLoadingSpinWidget.h"

#include "core/UiHelpers.h"

#include <QPainter>

namespace tessel {

namespace {
constexpr int spinnerSize = 32;
constexpr int stepDegrees = 10;
constexpr int fullTurn = 360;
} // namespace

KBrowserLoadingSpinWidget::KBrowserLoadingSpinWidget(QWidget* parent)
    : QWidget(parent)
    , m_lightPixmap(
          loadPixmap("widget/loading_light", spinnerSize, spinnerSize, Qt::SmoothTransformation))
    , m_darkPixmap(
          loadPixmap("widget/loading_dark", spinnerSize, spinnerSize, Qt::SmoothTransformation))
{}

KBrowserLoadingSpinWidget::~KBrowserLoadingSpinWidget() = default;

void KBrowserLoadingSpinWidget::advance()
{
    // The equality test is enough because the angle starts at 0 and moves by 10, so it meets 360
    // exactly: 350 becomes 360, and the next step gives 0.
    m_angle = m_angle == fullTurn ? 0 : m_angle + stepDegrees;
    update();
}

void KBrowserLoadingSpinWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int w = width();
    const int h = height();
    const int cx = w / 2;
    const int cy = h / 2;
    // The three calls together turn the image about the centre; rotate alone would swing it round
    // the top left corner.
    painter.translate(cx, cy);
    painter.rotate(m_angle);
    painter.translate(-cx, -cy);
    const QPixmap& pixmap = isDarkSkinActive() ? m_darkPixmap : m_lightPixmap;
    if (!pixmap.isNull())
        painter.drawPixmap(QRect(0, 0, w, h), pixmap);
    painter.end();
}

} // namespace tessel
