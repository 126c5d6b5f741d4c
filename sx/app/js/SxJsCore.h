#pragma once

#include "SxExtensionApiMgr.h"
#include "SxFunctionPolicy.h"
#include "SxJsCallbackInvoker.h"
#include "SxJsClassIds.h"
#include "SxJsRegistrar.h"

#include "host/base/HostServiceScope.h"
#include "host/js/HostJsCore.h"

#include <QString>

#include <memory>
#include <optional>

class QUrl;
class SxPageContext;

// sx's JavaScript core on Chromium: the registrar, class identifiers and callback invoker, the
// extension registry, and the page contexts it makes for the documents of browser views.
class SxJsCore final : public HostJsCore
{
public:
    // The core and its extension registries installed into the host SDK for the scope's lifetime.
    class Scope
    {
    public:
        explicit Scope(SxJsCore& core);

    private:
        HostServiceScope<HostJsCore> m_core;
        HostServiceScope<HostExtensionApiMgr> m_extensions;
        HostServiceScope<HostDeprecatedExtensionMgr> m_deprecatedExtensions;
    };

    SxJsCore();
    ~SxJsCore() override;
    SxJsCore(const SxJsCore&) = delete;
    SxJsCore& operator=(const SxJsCore&) = delete;

    // Installs the core until uninstall() or its end, for owners that cannot hold a Scope.
    void install() { m_installed.emplace(*this); }
    void uninstall() { m_installed.reset(); }

    HostJsFunctionRegistrar* registrar() override { return &m_registrar; }
    HostJsClassIds* classIds() override { return &m_classIds; }
    HostJsFunctionFilter* functionFilter() override
    {
        return m_functionPolicy ? &*m_functionPolicy : nullptr;
    }
    // Narrows what pages see; none: every page sees every function.
    void setFunctionPolicy(std::optional<SxFunctionPolicy> policy)
    {
        m_functionPolicy = std::move(policy);
    }
    HostJsCallbackInvoker* callbackInvoker() override { return &m_invoker; }
    SxExtensionApiMgr& extensions() { return m_extensions; }

    // A number for a new page (the first identifier of its contexts).
    std::int32_t allocateViewId() { return ++m_lastViewId; }
    // A new context for a document of the page `viewId` in `group`, with every extension the
    // group carries; documents never share a number, so a reload is a new context.
    std::shared_ptr<SxPageContext> createContext(std::int32_t viewId,
                                                 const HostBrowsersGroup* group,
                                                 const QUrl& pageUrl, const QString& deliverName,
                                                 std::function<void(const QString&)> runner);

private:
    SxJsRegistrar m_registrar;
    SxJsClassIds m_classIds;
    SxJsCallbackInvoker m_invoker;
    SxExtensionApiMgr m_extensions;
    std::optional<SxFunctionPolicy> m_functionPolicy;
    std::int32_t m_lastViewId = 0;
    std::int64_t m_lastDocumentId = 0;
    // Last: uninstalled before the registries it installed go.
    std::optional<Scope> m_installed;
};
