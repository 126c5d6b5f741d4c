/*
 * Builds the addresses of the payment and feedback pages and the query text for a membership
 * purchase. A page address starts from a base read from the plug-in settings, or a built-in one
 * when the setting is missing or unusable, and page values are encoded before they are joined to
 * it. The membership query has no base and uses its own, narrower escaping. Settings are read on
 * each call, so a changed base applies to the next address.
 */
#include "ServicePages.h"

#include "host/base/HostRegistry.h"

#include <QSettings>

#include <memory>

namespace tessel {

namespace {
constexpr char settingsGroup[] = "tesselServicePages";

// Accepts only a scheme, a host and an optional port, because callers append a path and query of
// their own. An empty result means unusable, which also covers an absent setting.
QString usablePageBase(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    // QUrl stores the scheme in lower case, so "HTTPS" passes as well.
    const bool web =
        url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
    // A lone "/" is allowed here and removed on return; otherwise the appended path would start
    // with two slashes.
    const bool bare = (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
                      !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
    if (!url.isValid() || !web || url.host().isEmpty() || !bare)
        return QString();
    // Combined through the flags type: Qt's operator| for the two enums loads one as the other.
    return url.toString(QUrl::FormattingOptions(QUrl::RemovePath) | QUrl::FullyEncoded);
}

QString pageBase(const char* key, const QString& fallback)
{
    HostRegistry* registry = HostRegistry::instance();
    if (!registry)
        return fallback;
    std::unique_ptr<QSettings> settings = registry->openPluginSettings();
    settings->beginGroup(QLatin1String(settingsGroup));
    const QString base = usablePageBase(settings->value(QLatin1String(key)).toString());
    return base.isEmpty() ? fallback : base;
}

QString queryPart(const char* key, const QString& value)
{
    // Both markers are filled in one arg call, because an encoded value may hold text such as
    // "%20" that a further arg call would take for a marker.
    return QStringLiteral("&%1=%2").arg(QLatin1String(key), queryValue(value));
}

// '%' is encoded too, so that no text of the page is later taken for an escape.
QLatin1String membershipQueryEscape(QChar c)
{
    // An empty result means that the character stays as it is. For example "5%&x" becomes
    // "5%25%26x", while spaces and letters outside ASCII pass unchanged.
    switch (c.unicode()) {
    case u'%':
        return QLatin1String("%25");
    case u'&':
        return QLatin1String("%26");
    case u'#':
        return QLatin1String("%23");
    case u'=':
        return QLatin1String("%3D");
    default:
        return QLatin1String();
    }
}

QString membershipPart(const char* key, const QString& value)
{
    return QStringLiteral("&%1=%2").arg(QLatin1String(key), membershipQueryValue(value));
}
} // namespace

QString defaultPaymentPageBase()
{
    return QStringLiteral("https://pay.tessel.example");
}

QString defaultFeedbackPageBase()
{
    return QStringLiteral("https://feedback.tessel.example");
}

QString paymentPageBase()
{
    return pageBase("paymentPageBase", defaultPaymentPageBase());
}

QString feedbackPageBase()
{
    return pageBase("feedbackPageBase", defaultFeedbackPageBase());
}

QString queryValue(const QString& text)
{
    // Percent-encoding yields ASCII only, so the Latin-1 conversion loses nothing: "a&b c" becomes
    // "a%26b%20c".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QUrl paymentPageUrl(const QString& csource, const QString& position, const QString& payconfig)
{
    const QString config = payconfig.isEmpty() ? QStringLiteral("varo_super19") : payconfig;
    // The values are already encoded, so strict parsing takes the text as it is instead of
    // repairing it. Only payconfig has a default; an empty csource or position stays in the
    // address as an empty parameter.
    return QUrl(paymentPageBase() + QStringLiteral("/vcl_svr/static/varopay/?csource=") +
                    queryValue(csource) + queryPart("position", position) +
                    queryPart("payconfig", config),
                QUrl::StrictMode);
}

QUrl feedbackPageUrl(const FeedbackDetails& details)
{
    // Empty details keep their parameter names, so a user who is not signed in gives a final
    // "plimid=" with nothing after it.
    return QUrl(
        feedbackPageBase() + QStringLiteral("/feedback/front?product_name=") +
            queryValue(details.productName) + queryPart("app_type", QStringLiteral("client")) +
            queryPart("app_name", details.appName) + queryPart("app_version", details.appVersion) +
            queryPart("app_dist", details.channel) + queryPart("plimid", details.userId),
        QUrl::StrictMode);
}

QString membershipQueryValue(const QString& text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        const QLatin1String escape = membershipQueryEscape(c);
        if (escape.isEmpty())
            value += c;
        else
            value += escape;
    }
    return value;
}

QString membershipPurchaseQuery(const QString& csource, const QString& position,
                                const QString& payconfig, const QString& component)
{
    const QString source = csource.isEmpty() ? QStringLiteral("pc_viparea") : csource;
    const QString config = payconfig.isEmpty() ? QStringLiteral("pc_vip") : payconfig;
    // The source comes first as a bare value with no name. With all page values empty and the
    // component "app", the result is "pc_viparea&position=&payconfig=pc_vip&component=app".
    return membershipQueryValue(source) + membershipPart("position", position) +
           membershipPart("payconfig", config) + membershipPart("component", component);
}

} // namespace tessel
