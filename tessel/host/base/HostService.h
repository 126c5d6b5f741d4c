#pragma once

// A host service is reached through a process-wide accessor that answers null until a host
// installs an implementation. The host keeps ownership of what it installs and uninstalls it
// before destroying it, most simply through a HostServiceScope (HostServiceScope.h).

#define SX_HOST_SERVICE(Class)                                                                     \
public:                                                                                            \
    static Class* instance();                                                                      \
    static void install(Class* service);

#define SX_DEFINE_HOST_SERVICE(Class)                                                              \
    namespace {                                                                                    \
    Class* installed##Class = nullptr;                                                             \
    }                                                                                              \
    Class* Class::instance()                                                                       \
    {                                                                                              \
        return installed##Class;                                                                   \
    }                                                                                              \
    void Class::install(Class* service)                                                            \
    {                                                                                              \
        installed##Class = service;                                                                \
    }
