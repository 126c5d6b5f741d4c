/*
 * Stores the plug-in's name at construction; the class has no setter for it.
 */
#include "host/base/HostPlugin.h"

HostPlugin::HostPlugin(const QString& name, QObject* parent)
    : QObject(parent)
    , m_name(name)
{}

HostPlugin::~HostPlugin() = default;
