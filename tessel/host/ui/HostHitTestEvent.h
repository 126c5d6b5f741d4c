#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QEvent>
#include <QPoint>

class QWidget;

// The window toolkit's question, for a point of a frameless window (widget coordinates), what
// the point is; a widget that answers Caption lets the window be moved from there.
class SXSDK_EXPORT HostHitTestEvent : public QEvent
{
public:
    static constexpr QEvent::Type HitTest = QEvent::Type(0x8064);

    // The answers, with the values that Windows uses for its non-client hit test.
    enum Result
    {
        Nowhere = 0,
        Client = 1,
        Caption = 2
    };

    explicit HostHitTestEvent(const QPoint& pos);
    ~HostHitTestEvent() override;

    QPoint pos() const { return m_pos; }
    int result() const { return m_result; }
    void setResult(int result) { m_result = result; }

    // Asks `widget` about `pos` and answers its result (Client when nobody answered).
    static int query(QWidget* widget, const QPoint& pos);

private:
    QPoint m_pos;
    int m_result = Client;
};
