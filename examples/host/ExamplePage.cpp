/*
 * Admits a navigation, in whichever frame, only when the URL's scheme is qrc and its path starts
 * with /page/.
 */
#include "ExamplePage.h"

QUrl ExamplePage::startUrl()
{
    return QUrl(QStringLiteral("qrc:/page/index.html"));
}

bool ExamplePage::isOwnPage(const QUrl& url)
{
    return url.scheme() == QLatin1String("qrc") && url.path().startsWith(QLatin1String("/page/"));
}

bool ExamplePage::acceptNavigationRequest(const QUrl& url, NavigationType, bool)
{
    return isOwnPage(url);
}
