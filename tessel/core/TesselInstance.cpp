/*
 * Manages the life of the single instance object. createInstance makes it, then installs
 * translations and theme, both found through the install folder, which therefore has to be set
 * first. When the application quits or the module detaches, destroyInstance moves the object from
 * g_instance to g_scheduledForDeletion and queues its deletion; the destructor takes translations
 * and theme away again.
 */
#include "TesselInstance.h"

#include "InstallFolder.h"

#include "host/base/HostApplication.h"
#include "host/base/HostTranslators.h"
#include "host/ui/HostDrawHelper.h"
#include "host/ui/HostThemeLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QStringList>

namespace tessel {
namespace {

const QString kSubThemeName = QStringLiteral("tessel");

TesselInstance* g_instance = nullptr;
// Becomes null by itself when the object dies, so a deletion already carried out by the event loop
// is not repeated.
QPointer<TesselInstance> g_scheduledForDeletion;

QString translationDirectory()
{
    return installFolder() + QDir::separator() + QStringLiteral("mui") + QDir::separator();
}

HostTranslators* translatorRegistry()
{
    HostApplication* application = HostApplication::instance();
    return application ? application->translators() : nullptr;
}

} // namespace

TesselInstance::TesselInstance()
    : QObject(QCoreApplication::instance())
{
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, SIGNAL(aboutToQuit()), this, SLOT(onAppQuit()));
}

TesselInstance::~TesselInstance()
{
    // The theme has to be unregistered while m_themeLoader still refers to the loader, so the
    // reset comes last.
    uninstallTranslations();
    unloadTheme();
    // The application is the parent and may delete the instance without destroyInstance; the
    // global must not keep pointing to it then.
    if (g_instance == this)
        g_instance = nullptr;
    m_themeLoader.reset();
}

void TesselInstance::onAppQuit()
{
    destroyInstance();
}

void TesselInstance::installTranslations()
{
    const QStringList files{translationCatalogue(translationDirectory(), QLocale())};
    if (HostTranslators* registry = translatorRegistry())
        registry->installTranslations(translationDirectory(), files);
}

void TesselInstance::uninstallTranslations()
{
    if (HostTranslators* registry = translatorRegistry())
        registry->uninstallTranslations(translationDirectory());
}

void TesselInstance::loadTheme()
{
    const QString path = installFolder() + QStringLiteral("/resource/theme/tesselwidget.kuip");
    if (!QFile::exists(path))
        return;
    auto* loader = new HostThemeLoader(this);
    if (loader->setupFromFile(path, QStringList(), false, false)) {
        m_themeLoader = QSharedPointer<HostThemeLoader>(loader);
        HostDrawHelper::registerSubTheme(kSubThemeName, m_themeLoader);
    } else {
        // m_themeLoader stays null here, which makes unloadTheme skip the unregistering.
        loader->deleteLater();
    }
}

void TesselInstance::unloadTheme()
{
    if (m_themeLoader)
        HostDrawHelper::unregisterSubTheme(kSubThemeName, m_themeLoader);
}

QString translationCatalogue(const QString& directory, const QLocale& locale)
{
    // One file only: the registry installs every file it is given, and a second catalogue would
    // override the first one's texts.
    const QString name = locale.name();
    // For "de_AT" the candidates are "de_AT" and "de", so the more specific file wins.
    const QStringList candidates{name, name.section(QLatin1Char('_'), 0, 0)};
    const QDir dir(QDir::fromNativeSeparators(directory));
    for (const QString& candidate : candidates) {
        const QString file = QStringLiteral("tessel_") + candidate + QStringLiteral(".qm");
        if (QFile::exists(dir.filePath(file)))
            return file;
    }
    return QStringLiteral("tessel.qm");
}

void createInstance()
{
    if (g_instance)
        return;
    g_instance = new TesselInstance;
    g_instance->installTranslations();
    g_instance->loadTheme();
}

void destroyInstance()
{
    if (!g_instance)
        return;
    // Remembered before g_instance is cleared, as completePendingInstanceDeletion has no other way
    // to find the object.
    g_scheduledForDeletion = g_instance;
    g_instance->deleteLater();
    g_instance = nullptr;
}

TesselInstance* currentInstance()
{
    return g_instance;
}

void completePendingInstanceDeletion()
{
    if (!g_scheduledForDeletion)
        return;
    // Delivers the queued deletion now instead of waiting for an event loop.
    QCoreApplication::sendPostedEvents(g_scheduledForDeletion, QEvent::DeferredDelete);
    // If the event was not delivered, the object is still there and is deleted directly; otherwise
    // the pointer is null and this does nothing.
    delete g_scheduledForDeletion.data();
}

} // namespace tessel
