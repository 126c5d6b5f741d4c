/*
 * Decides which native functions a page is given, from a JSON policy with a default and rules
 * keyed by origin or URL prefix. fromJson() checks the whole policy and normalises each key into
 * scheme, host, port and path; on the first mistake it sets `error` and returns nothing, so no
 * half-read policy gets out. filter() later picks the rule with the longest matching path for the
 * page's URL, or the default, and copies the permitted entries into the filtered table.
 */
#include "SxFunctionPolicy.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SxFunctionPolicy", text);
}

// Reads either the text "all" or a list of names. An empty list is accepted and permits no
// function, since `all` is cleared before the names are read. `what` names the faulty place in the
// message.
std::optional<SxFunctionPolicy::Allowed> readAllowed(const QJsonValue& value, const QString& what,
                                                     QString* error)
{
    SxFunctionPolicy::Allowed allowed;
    if (value.isString() && value.toString() == QLatin1String("all"))
        return allowed;
    if (!value.isArray()) {
        *error = tr("%1 must be \"all\" or a list of function names").arg(what);
        return std::nullopt;
    }
    allowed.all = false;
    for (const QJsonValue& name : value.toArray()) {
        if (!name.isString() || name.toString().isEmpty()) {
            *error = tr("%1 must list function names as texts").arg(what);
            return std::nullopt;
        }
        allowed.names.insert(name.toString());
    }
    return allowed;
}

int effectivePort(const QUrl& url)
{
    if (url.scheme() == QLatin1String("https"))
        return url.port(443);
    if (url.scheme() == QLatin1String("http"))
        return url.port(80);
    return url.port();
}

} // namespace

std::optional<SxFunctionPolicy> SxFunctionPolicy::fromJson(const QJsonValue& value, QString* error)
{
    if (!value.isObject()) {
        *error = tr("\"functionPolicy\" must be an object");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    // An unknown key is an error, so a misspelt "rules" cannot silently leave the default in
    // force.
    for (const QString& key : object.keys()) {
        if (key != QLatin1String("default") && key != QLatin1String("rules")) {
            *error = tr("unknown key \"%1\" in \"functionPolicy\"").arg(key);
            return std::nullopt;
        }
    }
    SxFunctionPolicy policy;
    if (object.contains(QStringLiteral("default"))) {
        const auto allowed =
            readAllowed(object.value(QStringLiteral("default")), tr("the default"), error);
        if (!allowed)
            return std::nullopt;
        policy.m_default = *allowed;
    }
    const QJsonValue rules = object.value(QStringLiteral("rules"));
    if (!rules.isUndefined() && !rules.isObject()) {
        *error = tr("\"rules\" must be an object of origins or URL prefixes");
        return std::nullopt;
    }
    // Without "rules" the value is Undefined and gives an empty object: the loop does nothing and
    // the default decides for every page.
    const QJsonObject ruleObject = rules.toObject();
    for (auto it = ruleObject.begin(); it != ruleObject.end(); ++it) {
        const QUrl url(it.key(), QUrl::StrictMode);
        // File URLs normally have no host, so the scheme alone is enough for them; other schemes
        // must name one.
        const bool hasOrigin = url.scheme() == QLatin1String("file") || !url.host().isEmpty();
        if (!url.isValid() || url.scheme().isEmpty() || !hasOrigin || url.hasQuery() ||
            url.hasFragment()) {
            *error = tr("\"%1\" is neither an origin nor a URL prefix").arg(it.key());
            return std::nullopt;
        }
        const auto allowed =
            readAllowed(it.value(), QLatin1Char('"') + it.key() + QLatin1Char('"'), error);
        if (!allowed)
            return std::nullopt;
        Rule rule;
        rule.scheme = url.scheme();
        rule.host = url.host();
        rule.port = effectivePort(url);
        rule.pathPrefix = url.path() == QLatin1String("/") ? QString() : url.path();
        rule.allowed = *allowed;
        policy.m_rules.push_back(std::move(rule));
    }
    return policy;
}

bool SxFunctionPolicy::covers(const Rule& rule, const QUrl& page)
{
    if (page.scheme() != rule.scheme || page.host() != rule.host ||
        effectivePort(page) != rule.port)
        return false;
    if (rule.pathPrefix.isEmpty())
        return true;
    // A prefix ends at a path segment: "/tools" covers "/tools" and "/tools/x", not "/toolsx".
    const QString path = page.path();
    if (rule.pathPrefix.endsWith(QLatin1Char('/')))
        return path.startsWith(rule.pathPrefix);
    return path == rule.pathPrefix || path.startsWith(rule.pathPrefix + QLatin1Char('/'));
}

// The longest prefix wins: with rules for "/tools" and "/tools/admin", the page "/tools/admin/x"
// gets the second. On equal length the earlier rule stays. The reference points into this policy
// and lives no longer than its rules.
const SxFunctionPolicy::Allowed& SxFunctionPolicy::allowedFor(const QUrl& page) const
{
    const Rule* best = nullptr;
    for (const Rule& rule : m_rules) {
        if (covers(rule, page) && (!best || rule.pathPrefix.size() > best->pathPrefix.size()))
            best = &rule;
    }
    return best ? best->allowed : m_default;
}

// False means no restriction applies and `filtered` is left untouched; true means `filtered` holds
// the permitted entries, possibly none. A null source gives an empty URL, which no rule covers
// because each rule has a scheme, so the default applies.
bool SxFunctionPolicy::filter(const QString&, const HostJsDefineSource* source,
                              const HostJsFunctionTable& full, HostJsFunctionTable& filtered)
{
    const QUrl page = source ? source->pageUrl : QUrl();
    // sx's own pages (its start page) are the host's, not a mini program's.
    if (page.scheme() == QLatin1String("qrc"))
        return false;
    const Allowed& allowed = allowedFor(page);
    if (allowed.all)
        return false;
    // Walking the full table rather than the names keeps its order, and a permitted name that the
    // table lacks is simply passed over.
    for (const HostJsFunctionEntry& entry : full.entries()) {
        if (allowed.names.contains(QString::fromStdU16String(entry.name)))
            filtered.addCompiled(entry);
    }
    return true;
}

void SxFunctionPolicy::notifyCall(const QString&, const HostJsCallContext*,
                                  const HostJsFunctionEntry*)
{
    // Pages call only what their documents were given; there is nothing to watch.
}
