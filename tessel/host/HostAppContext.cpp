/*
 * Keeps the request's main window in a guarded pointer, so a destroyed window reads back as null.
 */
#include "HostAppContext.h"

#include "HostMainWindow.h"

HostAppContext::HostAppContext(QObject* parent)
    : QObject(parent)
{}

HostAppContext::~HostAppContext() = default;

HostMainWindow* HostAppContext::mainWindow() const
{
    // The member is a plain QObject pointer; the cast holds because setMainWindow, its only
    // writer, takes a HostMainWindow.
    return static_cast<HostMainWindow*>(m_mainWindow.data());
}

void HostAppContext::setMainWindow(HostMainWindow* window)
{
    m_mainWindow = window;
}
