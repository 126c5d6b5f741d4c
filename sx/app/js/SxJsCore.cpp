#include "SxJsCore.h"

#include "SxPageContext.h"

#include <QUrl>

SxJsCore::SxJsCore() = default;

SxJsCore::~SxJsCore()
{
    uninstall();
}

void SxJsCore::install()
{
    HostJsCore::install(this);
    HostExtensionApiMgr::install(&m_extensions);
    HostDeprecatedExtensionMgr::install(&m_extensions);
}

void SxJsCore::uninstall()
{
    if (HostDeprecatedExtensionMgr::instance() == &m_extensions)
        HostDeprecatedExtensionMgr::install(nullptr);
    if (HostExtensionApiMgr::instance() == &m_extensions)
        HostExtensionApiMgr::install(nullptr);
    if (HostJsCore::instance() == this)
        HostJsCore::install(nullptr);
}

std::shared_ptr<SxPageContext>
SxJsCore::createContext(std::int32_t viewId, const HostBrowsersGroup* group, const QUrl& pageUrl,
                        const QString& deliverName, std::function<void(const QString&)> runner)
{
    auto context = std::make_shared<SxPageContext>(HostJsCallContext{viewId, ++m_lastDocumentId},
                                                   deliverName, std::move(runner));
    if (group) {
        for (const SxExtensionApiMgr::Extension& extension : m_extensions.extensionsFor(group))
            context->addExtension(extension.first, extension.second, pageUrl);
    }
    return context;
}
