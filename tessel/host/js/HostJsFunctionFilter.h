#pragma once

#include "host/js/HostJsFunctionRegistrar.h"

// An optional part of the JS core that narrows the functions a page may see and watches calls.
class SXSDK_EXPORT HostJsFunctionFilter
{
public:
    virtual ~HostJsFunctionFilter();
    // Fills `filtered` from `full` for `source`; true when `filtered` is to be used.
    virtual bool filter(const QString& name, const HostJsDefineSource* source,
                        const HostJsFunctionTable& full, HostJsFunctionTable& filtered) = 0;
    virtual void notifyCall(const QString& name, const HostJsCallContext* context,
                            const HostJsFunctionEntry* entry) = 0;
};
