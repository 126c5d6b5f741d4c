#pragma once

#include "js/SxFunctionPolicy.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The user and suite that sx pretends to be, read from a JSON file. Every key is optional; what
// the file lacks the host lacks.
class SxProfile
{
public:
    std::optional<bool> signedIn;
    QString userId;
    std::optional<QStringList> privileges; // no key: the account has no privileges object
    QString version;
    QString channel;
    QString deviceKey;
    QStringList apps;
    QMap<QString, QString> pluginVersions;          // plug-in name -> "version"
    std::optional<SxFunctionPolicy> functionPolicy; // none: every page sees every function

    // The profile of a demo user with every part present.
    static SxProfile demo();
    // Reads `path`; on failure `error` says what is wrong and where.
    static std::optional<SxProfile> load(const QString& path, QString* error);
    static std::optional<SxProfile> parse(const QByteArray& json, QString* error);
};
