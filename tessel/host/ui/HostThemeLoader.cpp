/*
 * Reads INI files into one flat map of text and turns entries into colours and fonts on request.
 * setupFromFile() fills the map; until then each lookup gives the caller's fallback. Nothing is
 * parsed while loading, so a malformed colour or font shows up only as a fallback later.
 */
#include "host/ui/HostThemeLoader.h"

#include <QFileInfo>
#include <QSettings>

HostThemeLoader::HostThemeLoader(QObject* parent)
    : QObject(parent)
{}

HostThemeLoader::~HostThemeLoader() = default;

bool HostThemeLoader::setupFromFile(const QString& path, const QStringList& extraFiles, bool merge,
                                    bool)
{
    if (!merge)
        m_values.clear();
    // Extra files come after the main one, so their values replace equal keys.
    QStringList files{path};
    files += extraFiles;
    for (const QString& file : files) {
        if (!QFileInfo(file).isReadable())
            return false;
        QSettings settings(file, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return false;
        const QStringList keys = settings.allKeys();
        for (const QString& key : keys) {
            // QSettings splits an unquoted `Sans,12` at the comma into a list; joining restores
            // the text that QFont::fromString() needs. Keys outside a section have no slash and
            // are skipped.
            if (key.contains(QLatin1Char('/')))
                m_values.insert(key, settings.value(key).toStringList().join(QLatin1Char(',')));
        }
    }
    return !m_values.isEmpty();
}

bool HostThemeLoader::hasValue(const QString& className, const QString& property) const
{
    return m_values.contains(className + QLatin1Char('/') + property);
}

QString HostThemeLoader::value(const QString& className, const QString& property) const
{
    return m_values.value(className + QLatin1Char('/') + property);
}

QColor HostThemeLoader::color(const QString& className, const QString& property,
                              const QColor& fallback) const
{
    const QColor parsed(value(className, property));
    return parsed.isValid() ? parsed : fallback;
}

QFont HostThemeLoader::font(const QString& className, const QString& property,
                            const QFont& fallback) const
{
    const QString text = value(className, property);
    QFont parsed;
    return !text.isEmpty() && parsed.fromString(text) ? parsed : fallback;
}
