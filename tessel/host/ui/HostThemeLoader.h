#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// A theme description loaded from a file: colours and fonts by theme class name and property.
// The file is INI text, one section per class name:
//   [tessel-loading]
//   background=#FFFFFF
//   font=Sans,12
class SXSDK_EXPORT HostThemeLoader : public QObject
{
    Q_OBJECT

public:
    explicit HostThemeLoader(QObject* parent = nullptr);
    ~HostThemeLoader() override;

    // Reads the theme at `path`; false when it cannot be read or holds no class.
    virtual bool setupFromFile(const QString& path, const QStringList& extraFiles, bool merge,
                               bool watch);

    bool hasValue(const QString& className, const QString& property) const;
    QColor color(const QString& className, const QString& property, const QColor& fallback) const;
    QFont font(const QString& className, const QString& property, const QFont& fallback) const;

private:
    QString value(const QString& className, const QString& property) const;

    QHash<QString, QString> m_values; // "class/property" -> text
};
