#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

// Describes who asks the host to start an app: a mode, the caller (a ribbon tab name) and the
// main window the request comes from.
class SXSDK_EXPORT HostAppContext : public QObject
{
    Q_OBJECT

public:
    explicit HostAppContext(QObject* parent = nullptr);
    ~HostAppContext() override;

    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    QString caller() const { return m_caller; }
    void setCaller(const QString& caller) { m_caller = caller; }
    // Null when none was set or the window is gone. A plain QMainWindow keeps the apps room free
    // of the task pane room that defines the host's main window.
    QMainWindow* mainWindow() const { return m_mainWindow; }
    void setMainWindow(QMainWindow* window) { m_mainWindow = window; }

private:
    int m_mode = 0;
    QString m_caller;
    QPointer<QMainWindow> m_mainWindow;
};
