#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>

class HostThemeLoader;
class QLocale;

namespace tessel {

// The one add-in instance of the spreadsheet application: installs the add-in's translations
// and theme, and takes them away again when the application quits.
class TesselInstance : public QObject
{
    Q_OBJECT

public:
    TesselInstance();
    ~TesselInstance() override;

    void installTranslations();
    void loadTheme();

    QSharedPointer<HostThemeLoader> themeLoader() const { return m_themeLoader; }

private slots:
    void onAppQuit();

private:
    void uninstallTranslations();
    void unloadTheme();

    QSharedPointer<HostThemeLoader> m_themeLoader;
};

// The catalogue file name in `directory` for `locale`: "tessel_<language>_<territory>.qm" or
// "tessel_<language>.qm" when such a file exists there, else "tessel.qm", the catalogue of the
// language the module was built for.
QString translationCatalogue(const QString& directory, const QLocale& locale);

// Creates and sets up the instance unless one exists.
void createInstance();
// Schedules the instance for deletion and forgets it.
void destroyInstance();
// The current instance, or null.
TesselInstance* currentInstance();
// Completes a deletion that destroyInstance scheduled, so that no deferred deletion of the
// module's objects is pending once its code is unmapped.
void completePendingInstanceDeletion();

} // namespace tessel
