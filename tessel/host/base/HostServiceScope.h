#pragma once

#include <utility>

// Installs a host service for as long as the scope lives. The destructor uninstalls it only if it
// is still the one installed, so scopes may nest or overlap without one undoing another's work.
// Declare scopes after the services they install: members are destroyed in reverse order, so the
// service is uninstalled before it is destroyed.
//
//     MyUsageEvents usage;
//     HostServiceScope<HostUsageEvents> usageScope{&usage};
template <class Service>
class HostServiceScope
{
public:
    explicit HostServiceScope(Service* service)
        : m_service(service)
    {
        Service::install(service);
    }
    ~HostServiceScope()
    {
        if (m_service && Service::instance() == m_service)
            Service::install(nullptr);
    }
    HostServiceScope(const HostServiceScope&) = delete;
    HostServiceScope& operator=(const HostServiceScope&) = delete;

    Service* service() const { return m_service; }

private:
    Service* m_service;
};

// A service implementation together with its scope: owns an Implementation, installs it as
// Service on construction and uninstalls it before destroying it.
template <class Service, class Implementation = Service>
class HostInstalledService
{
public:
    template <class... Args>
    explicit HostInstalledService(Args&&... args)
        : m_implementation(std::forward<Args>(args)...)
    {}

    Implementation& operator*() { return m_implementation; }
    Implementation* operator->() { return &m_implementation; }
    Implementation* get() { return &m_implementation; }

private:
    Implementation m_implementation;
    HostServiceScope<Service> m_scope{&m_implementation};
};
