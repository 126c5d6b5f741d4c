/*
 * Passes an address in two steps: a fixed test for web addresses, then the installed check. Both
 * must agree, so an installed check can only narrow the result.
 */
#include "host/browser/HostUrlCheck.h"

#include <QUrl>

SX_DEFINE_HOST_SERVICE(HostUrlCheck)

HostUrlCheck::~HostUrlCheck() = default;

bool HostUrlCheck::mayOpen(const QUrl& url) const
{
    return isWebAddress(url);
}

bool HostUrlCheck::isWebAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // QUrl gives the scheme in lower case, so exact comparison suffices.
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool HostUrlCheck::allows(const QUrl& url)
{
    if (!isWebAddress(url))
        return false;
    const HostUrlCheck* check = instance();
    return !check || check->mayOpen(url);
}
