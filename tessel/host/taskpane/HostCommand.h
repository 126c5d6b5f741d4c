#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QIcon>
#include <QObject>
#include <QString>

// A command of the host's command framework: a ribbon tab, a button, a task pane entry.
class SXSDK_EXPORT HostCommand : public QObject
{
    Q_OBJECT

public:
    explicit HostCommand(QObject* parent = nullptr);
    ~HostCommand() override;

    QString id() const { return m_id; }
    void setId(const QString& id) { m_id = id; }
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString shortHint() const { return m_shortHint; }
    void setShortHint(const QString& hint);
    QIcon icon() const { return m_icon; }
    void setIcon(const QIcon& icon);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);

public slots:
    // The base behaviour announces the trigger; subclasses extend it.
    virtual void trigger();

signals:
    void triggered();
    void changed();

private:
    QString m_id;
    QString m_text;
    QString m_shortHint;
    QIcon m_icon;
    bool m_visible = true;
    bool m_enabled = true;
};
