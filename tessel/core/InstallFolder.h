#pragma once

#include <QString>

namespace tessel {

// The absolute path of the folder that holds the module (forward slashes, no trailing
// separator); empty until the module entry records it.
QString installFolder();
void setInstallFolder(const QString& folder);

} // namespace tessel
