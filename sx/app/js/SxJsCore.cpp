/*
 * Creates page contexts filled with the extensions of their group, and installs the core and its
 * registry into the host SDK through scoped members.
 */
#include "SxJsCore.h"

#include "SxPageContext.h"

#include <QUrl>

// Members go in reverse: the deprecated registry first, the core last, as they were installed.
SxJsCore::Scope::Scope(SxJsCore& core)
    : m_core(&core)
    , m_extensions(&core.m_extensions)
    , m_deprecatedExtensions(&core.m_extensions)
{}

SxJsCore::SxJsCore() = default;

SxJsCore::~SxJsCore() = default;

std::shared_ptr<SxPageContext>
SxJsCore::createContext(std::int32_t viewId, const HostBrowsersGroup* group, const QUrl& pageUrl,
                        const QString& deliverName, std::function<void(const QString&)> runner)
{
    // The number rises before use, so documents start at 1 and {0, 0} stays free for SxHostCall's
    // context.
    auto context = std::make_shared<SxPageContext>(HostJsCallContext{viewId, ++m_lastDocumentId},
                                                   deliverName, std::move(runner));
    // Without a group the context is still returned, just with no extensions.
    if (group) {
        for (const SxExtensionApiMgr::Extension& extension : m_extensions.extensionsFor(group))
            context->addExtension(extension.first, extension.second, pageUrl);
    }
    return context;
}
