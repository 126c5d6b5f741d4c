/*
 * Sends the question synchronously, so the event can live on the stack and its result is ready
 * when sendEvent() returns.
 */
#include "host/ui/HostHitTestEvent.h"

#include <QCoreApplication>
#include <QWidget>

HostHitTestEvent::HostHitTestEvent(const QPoint& pos)
    : QEvent(HitTest)
    , m_pos(pos)
{}

HostHitTestEvent::~HostHitTestEvent() = default;

int HostHitTestEvent::query(QWidget* widget, const QPoint& pos)
{
    if (!widget)
        return Nowhere;
    HostHitTestEvent event(pos);
    QCoreApplication::sendEvent(widget, &event);
    return event.result();
}
