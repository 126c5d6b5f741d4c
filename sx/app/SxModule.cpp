/*
 * Finds a shared library among candidate paths, opens it with dlopen and calls its exported
 * functions by symbol name. Until load() succeeds, symbol() answers null, which the two calls into
 * the library turn into -1 or false. The object owns the handle and closes it when destroyed.
 */
#include "SxModule.h"

#include "host/base/TesselModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {
using namespace tessel::module;
const char* const kModuleName = kFileName;
} // namespace

SxModule::~SxModule()
{
    unload();
}

QStringList SxModule::candidatePaths()
{
    QStringList paths;
    const QString fromEnvironment = qEnvironmentVariable("SX_TESSEL_MODULE");
    if (!fromEnvironment.isEmpty())
        paths << fromEnvironment;
    const QDir binary(QCoreApplication::applicationDirPath());
    paths << binary.filePath(QLatin1String(kModuleName))
          << binary.filePath(QStringLiteral("../lib/") + QLatin1String(kModuleName));
#ifdef SX_INSTALLED_MODULE_DIR
    paths << binary.filePath(QStringLiteral(SX_INSTALLED_MODULE_DIR "/") +
                             QLatin1String(kModuleName));
#endif
    return paths;
}

// The first candidate that is a file decides: if dlopen refuses it, load() fails with dlerror's
// text and tries no later candidate. Paths that are not files are collected for the "not found"
// message.
bool SxModule::load(QString* error)
{
    if (m_handle)
        return true;
    QStringList tried;
    for (const QString& candidate : candidatePaths()) {
        const QFileInfo info(candidate);
        if (!info.isFile()) {
            tried << candidate;
            continue;
        }
        const QString path = info.canonicalFilePath();
        // RTLD_NOW makes an unresolved symbol fail here instead of at a later call; RTLD_LOCAL
        // keeps the module's symbols from resolving references in other libraries.
        m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle) {
            m_path = path;
            return true;
        }
        *error = QCoreApplication::translate("SxModule", "cannot load %1: %2")
                     .arg(path, QString::fromLocal8Bit(dlerror()));
        return false;
    }
    *error = QCoreApplication::translate("SxModule", "%1 not found (looked at %2)")
                 .arg(QLatin1String(kModuleName), tried.join(QStringLiteral(", ")));
    return false;
}

void SxModule::unload()
{
    if (!m_handle)
        return;
    dlclose(m_handle);
    m_handle = nullptr;
}

void* SxModule::symbol(const char* name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

int SxModule::acceptHostMessage() const
{
    auto accept = reinterpret_cast<AcceptHostMessageFunction>(symbol(kAcceptHostMessageSymbol));
    return accept ? accept() : -1;
}

// The manager comes from the module itself, so both symbols must be there before either is called.
bool SxModule::attachExtension(HostBrowsersGroup* group) const
{
    auto instance = reinterpret_cast<ManagerInstanceFunction>(symbol(kManagerInstanceSymbol));
    auto attach = reinterpret_cast<AttachExtensionFunction>(symbol(kAttachExtensionSymbol));
    if (!instance || !attach || !group)
        return false;
    void* manager = instance();
    if (!manager)
        return false;
    attach(manager, group);
    return true;
}
