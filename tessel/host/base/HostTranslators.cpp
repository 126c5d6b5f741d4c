/*
 * Loads translation files into QTranslator objects, installs them in the application and keeps
 * them by directory, so that a directory's translators can be withdrawn together. The registry
 * owns the translators it keeps; a file that fails to load or install leaves no entry.
 */
#include "host/base/HostTranslators.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>

HostTranslators::HostTranslators() = default;

HostTranslators::~HostTranslators()
{
    const QStringList directories = m_installed.keys();
    for (const QString& directory : directories)
        uninstallTranslations(directory);
}

void HostTranslators::installTranslations(const QString& directory, const QStringList& files)
{
    // The directory text may mix separators; QDir normalises it.
    const QDir dir(QDir::fromNativeSeparators(directory));
    // The key is the text as given, not the normalised path, so uninstalling needs the same
    // spelling. A repeated install appends to the list.
    QList<QTranslator*>& installed = m_installed[directory];
    for (const QString& file : files) {
        auto* translator = new QTranslator;
        if (translator->load(dir.filePath(file)) && QCoreApplication::installTranslator(translator))
            installed.append(translator);
        else
            delete translator;
    }
    if (installed.isEmpty())
        m_installed.remove(directory);
}

void HostTranslators::uninstallTranslations(const QString& directory)
{
    const QList<QTranslator*> installed = m_installed.take(directory);
    for (QTranslator* translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}
