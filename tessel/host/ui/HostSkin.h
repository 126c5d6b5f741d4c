#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QObject>

// The application's skin: light or dark, with a signal on every change.
class SXSDK_EXPORT HostSkin : public QObject
{
    Q_OBJECT

public:
    explicit HostSkin(QObject* parent = nullptr);
    ~HostSkin() override;

    bool isDarkSkin() const { return m_dark; }
    void setDarkSkin(bool dark);

signals:
    void skinChanged();

private:
    bool m_dark = false;
};
