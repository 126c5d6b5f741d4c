#pragma once

#include "host/js/HostJsFunctionFilter.h"

#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

// Which pages may call which functions: rules for origins or URL prefixes, each with the
// functions its pages see, and a default for every other page. Decided once per document, when
// its extension is defined; a page never sees, and so can never call, a function it was not
// given. sx's own pages (qrc:) always see every function. In the profile:
//   "functionPolicy": {"default": ["test"] | "all",
//                      "rules": {"https://a.example": "all",
//                                "https://b.example/tools/": ["isVip", "getSystemInfo"]}}
class SxFunctionPolicy final : public HostJsFunctionFilter
{
public:
    // The functions a page sees: all of them, or those named.
    struct Allowed
    {
        bool all = true;
        QSet<QString> names;
    };

    // Reads the profile's "functionPolicy" value; nothing with `error` set when it is malformed.
    static std::optional<SxFunctionPolicy> fromJson(const QJsonValue& value, QString* error);

    // The rule of the longest origin or prefix that covers `page`, else the default.
    const Allowed& allowedFor(const QUrl& page) const;

    bool filter(const QString& name, const HostJsDefineSource* source,
                const HostJsFunctionTable& full, HostJsFunctionTable& filtered) override;
    void notifyCall(const QString& name, const HostJsCallContext* context,
                    const HostJsFunctionEntry* entry) override;

private:
    struct Rule
    {
        QString scheme;
        QString host;
        int port = -1;
        QString pathPrefix; // empty: the whole origin
        Allowed allowed;
    };

    static bool covers(const Rule& rule, const QUrl& page);

    Allowed m_default;
    std::vector<Rule> m_rules;
};
