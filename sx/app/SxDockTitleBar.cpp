/*
 * Builds a replacement title bar that mirrors its dock through the dock's signals, while clicks on
 * its buttons act back on the dock. The constructor applies features and glyphs once itself,
 * because the connections report only later changes. After that the owner has to call setDark()
 * when the skin changes.
 */
#include "SxDockTitleBar.h"

#include "host/ui/HostStyle.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace {

QToolButton* titleButton(QWidget* parent, const QString& name, const QString& toolTip)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // A click on a title button leaves the keyboard focus where it was, for instance in the pane's
    // content.
    button->setFocusPolicy(Qt::NoFocus);
    const int icon = int(HostStyle::scale(14));
    button->setIconSize(QSize(icon, icon));
    return button;
}

} // namespace

SxDockTitleBar::SxDockTitleBar(QDockWidget* dock)
    : QWidget(dock)
    , m_dock(dock)
    , m_title(new QLabel(dock->windowTitle(), this))
    , m_float(titleButton(this, QStringLiteral("sxDockFloat"), tr("Float")))
    , m_close(titleButton(this, QStringLiteral("sxDockClose"), tr("Close")))
{
    auto* layout = new QHBoxLayout(this);
    const int margin = int(HostStyle::scale(4));
    layout->setContentsMargins(margin, int(HostStyle::scale(2)), int(HostStyle::scale(2)),
                               int(HostStyle::scale(2)));
    layout->setSpacing(0);
    // The stretch of 1 gives the title all spare width, which keeps the buttons at the trailing
    // edge.
    layout->addWidget(m_title, 1);
    layout->addWidget(m_float);
    layout->addWidget(m_close);
    connect(dock, &QDockWidget::windowTitleChanged, m_title, &QLabel::setText);
    connect(dock, &QDockWidget::featuresChanged, this, &SxDockTitleBar::followFeatures);
    connect(m_float, &QToolButton::clicked, dock,
            [this] { m_dock->setFloating(!m_dock->isFloating()); });
    connect(m_close, &QToolButton::clicked, dock, &QDockWidget::close);
    followFeatures();
    setDark(false);
}

void SxDockTitleBar::setDark(bool dark)
{
    const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
    // The marker becomes the look, so the dark skin loads :/sx/dock-float-dark.svg; each glyph
    // needs both variants in the resources.
    m_float->setIcon(QIcon(QStringLiteral(":/sx/dock-float-%1.svg").arg(look)));
    m_close->setIcon(QIcon(QStringLiteral(":/sx/dock-close-%1.svg").arg(look)));
}

void SxDockTitleBar::followFeatures()
{
    // Features are a bit set: a dock that is floatable but not closable keeps only its float
    // button.
    m_float->setVisible(m_dock->features() & QDockWidget::DockWidgetFloatable);
    m_close->setVisible(m_dock->features() & QDockWidget::DockWidgetClosable);
}
