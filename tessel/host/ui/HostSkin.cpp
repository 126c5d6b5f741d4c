/*
 * Stores the dark flag and signals only when its value changes.
 */
#include "host/ui/HostSkin.h"

HostSkin::HostSkin(QObject* parent)
    : QObject(parent)
{}

HostSkin::~HostSkin() = default;

void HostSkin::setDarkSkin(bool dark)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit skinChanged();
}
