/*
 * Holds the state a command presents to the user and emits changed() once a setter has stored a
 * new value, so listeners can read the getters again.
 */
#include "host/taskpane/HostCommand.h"

HostCommand::HostCommand(QObject* parent)
    : QObject(parent)
{}

HostCommand::~HostCommand() = default;

void HostCommand::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit changed();
}

void HostCommand::setShortHint(const QString& hint)
{
    if (m_shortHint == hint)
        return;
    m_shortHint = hint;
    emit changed();
}

void HostCommand::setIcon(const QIcon& icon)
{
    // QIcon has no equality operator, so this setter announces every call, even one that passes
    // the same icon.
    m_icon = icon;
    emit changed();
}

void HostCommand::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit changed();
}

void HostCommand::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit changed();
}

void HostCommand::trigger()
{
    emit triggered();
}
