#include "host/base/HostAppContext.h"

HostAppContext::HostAppContext(QObject* parent)
    : QObject(parent)
{}

HostAppContext::~HostAppContext() = default;
