#pragma once

#include "SxApplication.h"
#include "browser/SxBrowserBackend.h"
#include "js/SxJsCore.h"
#include "services/SxAccount.h"
#include "services/SxAppManager.h"
#include "services/SxPaymentPages.h"
#include "services/SxProductInfo.h"
#include "services/SxUsageLog.h"

#include "SxTokenEngine.h"

#include "host/base/HostAppManager.h"
#include "host/base/HostFormulaEngine.h"
#include "host/base/HostPluginManager.h"
#include "host/base/HostProductInfo.h"
#include "host/base/HostRegistry.h"
#include "host/base/HostRuntime.h"
#include "host/base/HostServiceScope.h"
#include "host/base/HostTranslators.h"
#include "host/base/HostUsageEvents.h"
#include "host/browser/HostBrowserBackend.h"
#include "host/browser/HostUrlCheck.h"
#include "host/ui/HostSkin.h"

#include <memory>

class SxOptions;
class SxProfile;

// Every host service sx gives the add-in, installed into the host SDK for the struct's lifetime.
// The services come first, in the order they are made; their scopes follow in the order they are
// installed. Members go in reverse, so at the end every service is uninstalled (the application
// first, the runtime last) before the first of them is destroyed: nothing that goes down meets a
// half-destroyed service through the SDK.
struct SxServices
{
    SxServices(const SxOptions& options, const SxProfile& profile);
    SxServices(const SxServices&) = delete;
    SxServices& operator=(const SxServices&) = delete;

    HostRuntime runtime;
    HostSkin skin;
    HostTranslators translators;
    HostPluginManager pluginManager;
    HostRegistry registry;
    HostUrlCheck urlCheck;
    SxUsageLog usageLog;
    SxProductInfo productInfo;
    SxAppManager appManager;
    SxAccount account;
    // ixion in the process, or a spreadsheet office started now in the background.
    std::unique_ptr<SxTokenEngine> formulaEngine;
    SxJsCore jsCore;
    SxBrowserBackend browserBackend{&jsCore};
    SxApplication application{{translators, skin, pluginManager, account, appManager}};

    HostServiceScope<HostRuntime> runtimeScope{&runtime};
    HostServiceScope<HostRegistry> registryScope{&registry};
    HostServiceScope<HostUrlCheck> urlCheckScope{&urlCheck};
    HostServiceScope<HostUsageEvents> usageEventsScope{&usageLog};
    HostServiceScope<HostProductInfo> productInfoScope{&productInfo};
    HostServiceScope<HostAppManager> appManagerScope{&appManager};
    HostServiceScope<HostFormulaEngine> formulaEngineScope{formulaEngine.get()};
    SxJsCore::Scope jsCoreScope{jsCore};
    HostServiceScope<HostBrowserBackend> browserBackendScope{&browserBackend};
    SxPaymentPages paymentPages{&jsCore};
    HostServiceScope<HostApplication> applicationScope{&application};

private:
    SxServices(const SxOptions& options, const SxProfile& profile, const QString& settingsFolder);
};
