/*
 * Keeps the module's folder in a function-local string, built on first use whatever the static
 * initialisation order.
 */
#include "InstallFolder.h"

namespace tessel {
namespace {
QString& folderText()
{
    static QString folder;
    return folder;
}
} // namespace

QString installFolder()
{
    return folderText();
}

void setInstallFolder(const QString& folder)
{
    folderText() = folder;
}

} // namespace tessel
