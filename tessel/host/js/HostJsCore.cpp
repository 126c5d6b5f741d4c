/*
 * Keeps a process-wide list of context observers and tells them when a call context is released.
 * The list holds plain pointers and owns none of them, so an observer must be removed before it is
 * destroyed.
 */
#include "host/js/HostJsCore.h"

#include "host/js/HostJsCallbackInvoker.h"
#include "host/js/HostJsClassIds.h"
#include "host/js/HostJsFunctionFilter.h"
#include "host/js/HostJsTypes.h"

#include <algorithm>
#include <vector>

SX_DEFINE_HOST_SERVICE(HostJsCore)

HostJsCore::~HostJsCore() = default;
HostJsClassIds::~HostJsClassIds() = default;
HostJsFunctionFilter::~HostJsFunctionFilter() = default;
HostJsCallbackInvoker::~HostJsCallbackInvoker() = default;
HostJsContextObserver::~HostJsContextObserver() = default;

namespace {
std::vector<HostJsContextObserver*>& contextObservers()
{
    static std::vector<HostJsContextObserver*> observers;
    return observers;
}
} // namespace

void HostJsCore::addContextObserver(HostJsContextObserver* observer)
{
    auto& observers = contextObservers();
    // Null and duplicates are ignored, so one removal is enough however often an observer was
    // added.
    if (observer && std::find(observers.begin(), observers.end(), observer) == observers.end())
        observers.push_back(observer);
}

void HostJsCore::removeContextObserver(HostJsContextObserver* observer)
{
    auto& observers = contextObservers();
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void HostJsCore::notifyContextReleased(const HostJsCallContext& context)
{
    // An observer may remove itself while it is told.
    const std::vector<HostJsContextObserver*> observers = contextObservers();
    for (HostJsContextObserver* observer : observers) {
        const auto& current = contextObservers();
        // The copy is checked against the live list: if A's call removes and destroys B, B is
        // skipped. An observer added meanwhile waits for the next release.
        if (std::find(current.begin(), current.end(), observer) != current.end())
            observer->contextReleased(context);
    }
}
