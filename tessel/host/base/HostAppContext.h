#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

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

    // The context as a variant for the host's named calls, convertible to QObject*. Its meta type
    // and conversion are registered here, in the SDK, which outlives every module: registered
    // from a module, Qt would keep them pointing into the module's code after it is unloaded.
    static QVariant toVariant(const QSharedPointer<HostAppContext>& context);
    // The meta type "QSharedPointer<HostAppContext>", registered once per process.
    static int pointerMetaType();

private:
    int m_mode = 0;
    QString m_caller;
    QPointer<QMainWindow> m_mainWindow;
};
