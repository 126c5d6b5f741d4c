#pragma once

#include "HostSdkGlobal.h"

#include <QObject>
#include <QPointer>
#include <QString>

class HostMainWindow;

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
    // Null when none was set or the window is gone.
    HostMainWindow* mainWindow() const;
    void setMainWindow(HostMainWindow* window);

private:
    int m_mode = 0;
    QString m_caller;
    QPointer<QObject> m_mainWindow;
};
