/*
 * Passes the caller's version and the fixed Type to QStyleOption, which stores both.
 */
#include "host/ui/HostActionStyleOption.h"

HostActionStyleOption::HostActionStyleOption(int optionVersion)
    : QStyleOption(optionVersion, Type)
{}
