/*
 * Suspends a window's updates through a child object until release(), the timer or destruction,
 * whichever comes first.
 */
#include "SxWindowHold.h"

#include <QTimer>
#include <QWidget>

SxWindowHold* SxWindowHold::hold(QWidget* window)
{
    if (!window || !window->isVisible() || !window->testAttribute(Qt::WA_Mapped) ||
        window->findChild<SxWindowHold*>(QString(), Qt::FindDirectChildrenOnly))
        return nullptr;
    return new SxWindowHold(window);
}

SxWindowHold::SxWindowHold(QWidget* window)
    : QObject(window)
    , m_window(window)
{
    window->setUpdatesEnabled(false);
    QTimer::singleShot(kLongestMs, this, &SxWindowHold::release);
}

// When destroyed before release(), the hold still re-enables updates; `m_window` is null by then
// if the window itself is going.
SxWindowHold::~SxWindowHold()
{
    if (!m_released && m_window)
        m_window->setUpdatesEnabled(true);
}

void SxWindowHold::release()
{
    if (m_released)
        return;
    m_released = true;
    if (m_window)
        m_window->setUpdatesEnabled(true);
    deleteLater();
}
