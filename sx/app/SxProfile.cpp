/*
 * Reads a JSON profile strictly: a wrong type, an unknown key or a repeated container member fails
 * the whole profile. load() reads the file and puts its path before the message from parse().
 * parse() checks the document's form and key names first, then fills a local SxProfile key by key,
 * so a failure never hands out a half-filled one.
 */
#include "SxProfile.h"

#include "host/js/HostJsonConvert.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SxProfile", text);
}

// An absent key succeeds and leaves `*out` alone. JSON null is a value, not an absent key, so it
// is refused like a number.
bool readText(const QJsonObject& object, const QString& key, QString* out, QString* error)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return true;
    if (!value.isString()) {
        *error = tr("\"%1\" must be a text").arg(key);
        return false;
    }
    *out = value.toString();
    return true;
}

// Unlike readText(), this fails on an absent key, since undefined is not an array; callers ask
// contains() first. Items before a bad one stay in `*out`, which is harmless only because parse()
// then drops the profile.
bool readTextList(const QJsonObject& object, const QString& key, QStringList* out, QString* error)
{
    const QJsonValue value = object.value(key);
    if (!value.isArray()) {
        *error = tr("\"%1\" must be a list of texts").arg(key);
        return false;
    }
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString() || item.toString().isEmpty()) {
            *error = tr("\"%1\" must be a list of non-empty texts").arg(key);
            return false;
        }
        out->append(item.toString());
    }
    return true;
}

bool readPlugins(const QJsonObject& object, QMap<QString, QString>* out, QString* error)
{
    const QJsonValue value = object.value(QStringLiteral("plugins"));
    if (value.isUndefined())
        return true;
    if (!value.isObject()) {
        *error = tr("\"plugins\" must be an object of plug-ins");
        return false;
    }
    const QJsonObject plugins = value.toObject();
    for (auto it = plugins.begin(); it != plugins.end(); ++it) {
        const QJsonObject plugin = it.value().toObject();
        // toObject() gives an empty object for any other type, so the line above can run before
        // this check. Members other than "version" are ignored here, unlike unknown keys at the
        // top level.
        if (!it.value().isObject() || !plugin.value(QStringLiteral("version")).isString()) {
            *error = tr("plug-in \"%1\" must be an object with a \"version\" text").arg(it.key());
            return false;
        }
        out->insert(it.key(), plugin.value(QStringLiteral("version")).toString());
    }
    return true;
}

} // namespace

// Only "budget" has a plug-in version, so SxServices makes a plug-in for it and none for "charts".
// functionPolicy stays unset.
SxProfile SxProfile::demo()
{
    SxProfile profile;
    profile.signedIn = true;
    profile.userId = QStringLiteral("demo-user-1001");
    profile.privileges = QStringList{QStringLiteral("vip_pro"), QStringLiteral("sku_templates")};
    profile.version = QStringLiteral("12.1.0.9999");
    profile.channel = QStringLiteral("demo");
    profile.deviceKey = QStringLiteral("sx-demo-device");
    profile.apps = QStringList{QStringLiteral("budget"), QStringLiteral("charts")};
    profile.pluginVersions.insert(QStringLiteral("budget"), QStringLiteral("1.4.2"));
    return profile;
}

std::optional<SxProfile> SxProfile::load(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("cannot read the profile %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    std::optional<SxProfile> profile = parse(file.readAll(), error);
    // The old message is read to build the new one before the assignment replaces it, giving for
    // example: malformed profile p.json: unknown key "app".
    if (!profile)
        *error = tr("malformed profile %1: %2").arg(path, *error);
    return profile;
}

std::optional<SxProfile> SxProfile::parse(const QByteArray& json, QString* error)
{
    // Has to look at the raw bytes: a parsed QJsonObject holds one value per name, so the
    // repetition would no longer show.
    if (HostJsonConvert::repeatsContainerMember(json)) {
        *error =
            tr("a member repeats the name of an earlier one whose value is a list or an object");
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = tr("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = tr("the profile must be a JSON object");
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    static const QStringList known{
        QStringLiteral("signedIn"), QStringLiteral("userId"),  QStringLiteral("privileges"),
        QStringLiteral("version"),  QStringLiteral("channel"), QStringLiteral("deviceKey"),
        QStringLiteral("apps"),     QStringLiteral("plugins"), QStringLiteral("functionPolicy")};
    // A misspelt key such as "privilege" is reported instead of silently lost. A key read below
    // must also stand in the list above, or this loop refuses it.
    for (const QString& key : object.keys()) {
        if (!known.contains(key)) {
            *error = tr("unknown key \"%1\"").arg(key);
            return std::nullopt;
        }
    }
    SxProfile profile;
    const QJsonValue signedIn = object.value(QStringLiteral("signedIn"));
    if (!signedIn.isUndefined()) {
        if (!signedIn.isBool()) {
            *error = tr("\"signedIn\" must be true or false");
            return std::nullopt;
        }
        profile.signedIn = signedIn.toBool();
    }
    // The chain stops at the first failure, so `error` keeps that helper's message.
    if (!readText(object, QStringLiteral("userId"), &profile.userId, error) ||
        !readText(object, QStringLiteral("version"), &profile.version, error) ||
        !readText(object, QStringLiteral("channel"), &profile.channel, error) ||
        !readText(object, QStringLiteral("deviceKey"), &profile.deviceKey, error) ||
        !readPlugins(object, &profile.pluginVersions, error))
        return std::nullopt;
    // contains() and not a test of the value: a key set to null still reaches fromJson() and does
    // not pass for an absent one.
    if (object.contains(QStringLiteral("functionPolicy"))) {
        profile.functionPolicy =
            SxFunctionPolicy::fromJson(object.value(QStringLiteral("functionPolicy")), error);
        if (!profile.functionPolicy)
            return std::nullopt;
    }
    if (object.contains(QStringLiteral("privileges"))) {
        // Goes through a local list because the member is optional: without the key it stays
        // empty, while "privileges": [] gives a list with no items. `apps` is a plain list, so for
        // it the two cases look the same.
        QStringList privileges;
        if (!readTextList(object, QStringLiteral("privileges"), &privileges, error))
            return std::nullopt;
        profile.privileges = privileges;
    }
    if (object.contains(QStringLiteral("apps")) &&
        !readTextList(object, QStringLiteral("apps"), &profile.apps, error))
        return std::nullopt;
    return profile;
}
