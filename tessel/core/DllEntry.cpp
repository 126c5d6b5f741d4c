// The module's process entry and its plain exports.

#include "InstallFolder.h"
#include "TesselInstance.h"

#include "host/base/HostRuntime.h"
#include "platform/Com.h"
#include "platform/Module.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString moduleFileName(HMODULE module)
{
    WCHAR buffer[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(module, buffer, MAX_PATH);
    return QString::fromUtf16(buffer, int(length));
}

void attachProcess(HINSTANCE module)
{
    // Comes before the name check because detachProcess calls CoUninitialize in any process, so
    // the pair has to balance there too.
    CoInitialize(nullptr);
    if (QCoreApplication::applicationName() != QLatin1String("sx"))
        return;
    // QDir takes the whole file path as a directory, so going up one level strips the file name:
    // "/opt/x/libtessel.so" gives "/opt/x".
    QDir folder(moduleFileName(module));
    folder.cdUp();
    tessel::setInstallFolder(folder.absolutePath());
    tessel::createInstance();
}

void detachProcess()
{
    // This only queues the deletion, so the completing call has to follow. If the quit signal
    // already queued it, this does nothing and the next line still finishes it.
    tessel::destroyInstance();
    tessel::completePendingInstanceDeletion();
    CoUninitialize();
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (HostRuntime* runtime = HostRuntime::instance())
        runtime->moduleEntryHook(module, reason, reserved);
    if (reason == DLL_PROCESS_ATTACH)
        attachProcess(module);
    else if (reason == DLL_PROCESS_DETACH)
        detachProcess();
    return TRUE;
}

extern "C" __attribute__((visibility("default"))) int AcceptHostMessage(...)
{
    return 100;
}

PLATFORM_DECLARE_MODULE_ENTRY(DllMain)
