#pragma once

#include "host/base/HostSdkGlobal.h"

#include <QStyleOption>

// The style option a frame action draws itself with: the option's rectangle is the button's.
class SXSDK_EXPORT HostActionStyleOption : public QStyleOption
{
public:
    enum StyleOptionType
    {
        Type = SO_CustomBase + 0x64
    };
    enum StyleOptionVersion
    {
        Version = 1
    };

    explicit HostActionStyleOption(int optionVersion = Version);
};
