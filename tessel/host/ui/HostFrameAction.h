#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QAction>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QStyle>

class QPainter;
class HostActionStyleOption;

// A button of a window frame (a title bar's close button): an action with a place, a size and
// the states mouse-over and sunken that its owner tracks; it draws itself for those states.
class SXSDK_EXPORT HostFrameAction : public QAction
{
    Q_OBJECT

public:
    HostFrameAction(const QIcon& icon, const QString& text, QObject* parent = nullptr);
    ~HostFrameAction() override;

    // Whether a plate is drawn behind the icon while the button is hovered or pressed.
    void setDrawBackground(bool draw) { m_drawBackground = draw; }
    bool drawsBackground() const { return m_drawBackground; }

    void setIconSize(const QSize& size) { m_iconSize = size; }
    QSize iconSize() const { return m_iconSize; }
    // The button's size; an empty size means the button takes no room.
    void setButtonSize(const QSize& size) { m_buttonSize = size; }
    QSize size() const { return m_buttonSize; }

    void setGeometry(const QRect& rect) { m_geometry = rect; }
    QRect geometry() const { return m_geometry; }

    QStyle::State state() const { return m_state; }
    bool hasState(QStyle::StateFlag flag) const { return m_state.testFlag(flag); }
    void addState(QStyle::State state) { m_state |= state; }
    void removeState(QStyle::State state) { m_state &= ~state; }

    // Paints the button into the option's rectangle for its current states.
    virtual void draw(QPainter* painter, const HostActionStyleOption* option) const;

private:
    QIcon::Mode iconMode() const;

    bool m_drawBackground = true;
    QSize m_iconSize;
    QSize m_buttonSize;
    QRect m_geometry;
    QStyle::State m_state = QStyle::State_None;
};
