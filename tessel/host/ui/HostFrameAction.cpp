/*
 * Paints a frame button from its tracked states: first the plate, then the centred icon on top.
 * Disabled outranks the other states in the choice of icon mode, and sunken outranks mouse-over in
 * the choice of plate.
 */
#include "host/ui/HostFrameAction.h"

#include "host/ui/HostActionStyleOption.h"

#include <QPainter>

namespace {
const QColor hoverPlate(0, 0, 0, 20);
const QColor sunkenPlate(0, 0, 0, 40);
} // namespace

HostFrameAction::HostFrameAction(const QIcon& icon, const QString& text, QObject* parent)
    : QAction(icon, text, parent)
{}

HostFrameAction::~HostFrameAction() = default;

QIcon::Mode HostFrameAction::iconMode() const
{
    if (!isEnabled())
        return QIcon::Disabled;
    // The selected mode would tint the icon; a pressed button keeps its icon's own colours.
    if (hasState(QStyle::State_Sunken) || hasState(QStyle::State_MouseOver))
        return QIcon::Active;
    return QIcon::Normal;
}

void HostFrameAction::draw(QPainter* painter, const HostActionStyleOption* option) const
{
    if (!painter || !option || option->rect.isEmpty())
        return;
    const QRect area = option->rect;
    if (m_drawBackground && (hasState(QStyle::State_Sunken) || hasState(QStyle::State_MouseOver)))
        painter->fillRect(area, hasState(QStyle::State_Sunken) ? sunkenPlate : hoverPlate);
    // Without an icon size the icon may fill the button. Otherwise each dimension is capped
    // separately: 48 by 16 in a 32 by 32 button becomes 32 by 16.
    const QSize iconArea = m_iconSize.isEmpty() ? area.size() : m_iconSize.boundedTo(area.size());
    QRect iconRect(QPoint(0, 0), iconArea);
    iconRect.moveCenter(area.center());
    icon().paint(painter, iconRect, Qt::AlignCenter, iconMode(),
                 isChecked() ? QIcon::On : QIcon::Off);
}
