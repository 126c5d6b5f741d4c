/*
 * Lays out a spinner above a text label, both centred, and animates the spinner with a repeating
 * timer that runs between startLoading and stopLoading. Each timeout goes through onLoading to the
 * spinner's advance, which repaints it. The page's own paint event fills the background and
 * restyles the label.
 */
#include "KBrowserLoadingWidget.h"

#include "BrowserTheme.h"
#include "KBrowserLoadingSpinWidget.h"
#include "StatusPageLayout.h"

#include <QBoxLayout>

namespace tessel {

using statuspage::centredLabel;
using statuspage::centredRow;
using statuspage::scaled;

namespace {
// A cycle from 0 through 360 and back to 0 takes 37 steps of 10 degrees, so 37 x 27 ms = 999 ms,
// about one second.
constexpr int animationIntervalMs = 27;
} // namespace

KBrowserLoadingWidget::KBrowserLoadingWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scaled(9));
    column->setAlignment(Qt::AlignCenter);
    // This stretch and the equal one at the end share the spare height, which keeps the two rows
    // in the middle.
    column->addStretch(1);

    QHBoxLayout* spinRow = centredRow();
    column->addLayout(spinRow, 0);
    spinRow->addStretch(1);
    m_spinWidget = new KBrowserLoadingSpinWidget(this);
    m_spinWidget->setFixedSize(scaled(32), scaled(32));
    spinRow->addWidget(m_spinWidget);
    spinRow->addStretch(1);

    QHBoxLayout* textRow = centredRow();
    column->addLayout(textRow, 0);
    textRow->addStretch(1);
    m_textLabel = centredLabel(this, "textLabel", 22);
    m_textLabel->setText(tr("Loading"));
    textRow->addWidget(m_textLabel);
    textRow->addStretch(1);

    column->addStretch(1);

    m_timer = new QTimer(this);
    connect(m_timer, SIGNAL(timeout()), this, SLOT(onLoading()));
    m_timer->setSingleShot(false);
    // The timer is only configured here; the spinner stands still until startLoading.
    m_timer->setInterval(animationIntervalMs);
}

KBrowserLoadingWidget::~KBrowserLoadingWidget() = default;

void KBrowserLoadingWidget::startLoading()
{
    if (!m_timer)
        return;
    if (m_spinWidget)
        m_spinWidget->resetAngle();
    // Starting an active QTimer stops and restarts it, so a repeated call is harmless.
    m_timer->start();
}

void KBrowserLoadingWidget::stopLoading()
{
    if (m_timer)
        m_timer->stop();
}

void KBrowserLoadingWidget::onLoading()
{
    if (m_timer && m_spinWidget)
        m_spinWidget->advance();
}

void KBrowserLoadingWidget::paintEvent(QPaintEvent*)
{
    browsertheme::paintBackground(this);
    // Styled on each paint, so the label takes on a new skin with the next repaint.
    browsertheme::styleLabel(this, m_textLabel);
}

} // namespace tessel
