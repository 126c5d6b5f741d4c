/*
 * Opens the registry on a temporary folder, which is created first.
 */
#include "TemporaryRegistry.h"

namespace fakehost {

TemporaryRegistry::TemporaryRegistry()
    : m_registry(m_folder.path())
{}

} // namespace fakehost
