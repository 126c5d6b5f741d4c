#pragma once

// Takes a host service away for the scope's lifetime, so a test sees the add-in without it, and
// puts back what was installed before unless something else was installed meanwhile.
//
//     {
//         fakehost::WithoutService<HostUsageEvents> gap;
//         tessel::postUsageEvent(...); // meets no service
//     }

namespace fakehost {

template <class Service>
class WithoutService
{
public:
    WithoutService()
        : m_previous(Service::instance())
    {
        Service::install(nullptr);
    }
    ~WithoutService()
    {
        if (!Service::instance())
            Service::install(m_previous);
    }
    WithoutService(const WithoutService&) = delete;
    WithoutService& operator=(const WithoutService&) = delete;

private:
    Service* m_previous;
};

} // namespace fakehost
