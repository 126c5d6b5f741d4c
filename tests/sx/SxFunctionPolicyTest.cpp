// Which pages see which functions: rules for origins and URL prefixes, the default for the
// rest, and a page context that was given only some functions and can call no others.

#include "js/SxFunctionPolicy.h"
#include "js/SxJsCore.h"
#include "js/SxPageContext.h"

#include "jsapi/ExtensionFactory.h"

#include "host/base/HostRuntime.h"
#include "host/base/HostServiceScope.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// A refused policy fails the test with its reason, but still gives a default one, so the caller
// can run on without an empty optional.
SxFunctionPolicy policyFrom(const char* json)
{
    QString error;
    const std::optional<SxFunctionPolicy> policy =
        SxFunctionPolicy::fromJson(QJsonDocument::fromJson(json).object(), &error);
    EXPECT_TRUE(policy) << error.toStdString();
    return policy.value_or(SxFunctionPolicy());
}

// Three rules share one origin so that they overlap: the whole origin, a prefix ending in "/" and
// a prefix without it.
const char kPolicy[] = R"({"default": ["test"],
  "rules": {"https://a.example": "all",
            "https://a.example/tools/": ["isVip"],
            "https://a.example/docs": ["getColor"],
            "http://127.0.0.1:8001": ["getUserId", "test"],
            "file:///srv/pages/": "all"}})";

struct Case
{
    const char* page;
    const char* expected; // "all", or the one name the page sees
};

TEST(SxFunctionPolicy, TheLongestCoveringRuleDecidesAndEveryOtherPageGetsTheDefault)
{
    const SxFunctionPolicy policy = policyFrom(kPolicy);
    const Case cases[] = {
        {"https://a.example/", "all"},
        {"https://a.example:443/index.html", "all"},
        {"https://a.example/tools/calc.html", "isVip"},
        {"https://a.example/tools", "all"}, // the prefix ends in "/"
        {"https://a.example/docs", "getColor"},
        {"https://a.example/docs/x.html", "getColor"},
        {"https://a.example/docsx/x.html", "all"}, // a prefix ends at a segment
        {"https://a.example.evil.test/", "test"},
        {"http://a.example/", "test"},       // another scheme
        {"https://a.example:8443/", "test"}, // another port
        {"http://127.0.0.1:8001/p.html", "getUserId"},
        {"http://127.0.0.1:8002/p.html", "test"},
        {"file:///srv/pages/mini/index.html", "all"},
        {"file:///srv/other/index.html", "test"},
        {"", "test"},
    };
    for (const Case& c : cases) {
        const SxFunctionPolicy::Allowed& allowed =
            policy.allowedFor(QUrl(QString::fromLatin1(c.page)));
        const QString expected = QString::fromLatin1(c.expected);
        if (expected == QLatin1String("all")) {
            EXPECT_TRUE(allowed.all) << c.page;
        } else {
            EXPECT_FALSE(allowed.all) << c.page;
            // Only membership is checked: the rule for port 8001 gives test as well, and its case
            // names just getUserId.
            EXPECT_TRUE(allowed.names.contains(expected)) << c.page;
        }
    }
}

TEST(SxFunctionPolicy, MalformedPoliciesAreRefusedWithAReason)
{
    for (const char* json :
         {R"([])", R"({"default": "some"})", R"({"default": [1]})", R"({"rules": []})",
          R"({"rules": {"not a url": "all"}})", R"({"rules": {"https://a.example/?q=1": "all"}})",
          R"({"rules": {"/relative/": "all"}})", R"({"rules": {"https://a.example": {}}})",
          R"({"other": 1})"}) {
        QString error;
        const QJsonDocument document = QJsonDocument::fromJson(json);
        // An array has to be passed on as an array: object() on such a document gives an empty
        // object, and the case would no longer test a wrong top-level type.
        const QJsonValue value =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        EXPECT_FALSE(SxFunctionPolicy::fromJson(value, &error)) << json;
        // The reason is part of the contract: a refusal that leaves the error text empty fails
        // too.
        EXPECT_FALSE(error.isEmpty()) << json;
    }
}

TEST(SxFunctionPolicy, APageSeesAndCallsOnlyWhatItsOriginIsGiven)
{
    HostInstalledService<HostRuntime> runtime;
    {
        // The inner scope destroys the core before the runtime service it is used with.
        SxJsCore core;
        core.setFunctionPolicy(policyFrom(kPolicy));
        core.install();
        const auto context = core.createContext(1, nullptr, QUrl(), QString(), nullptr);
        // The page's URL picks the rule here, so the policy has to be set on the core beforehand.
        ASSERT_TRUE(context->addExtension(QStringLiteral("Extension"), &tessel::extensionFactory,
                                          QUrl(QStringLiteral("http://127.0.0.1:8001/p.html"))));
        const std::vector<SxBridgeProtocol::Extension> extensions = context->describe();
        ASSERT_EQ(extensions.size(), 1u);
        QStringList names;
        for (const auto& [name, id] : extensions[0].functions)
            names << name;
        // Sorted because the order in which functions are described is not what is tested.
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("getUserId"), QStringLiteral("test")}));

        // Extension 0 is the only one added. Whichever of the two given functions comes first,
        // both are declared without arguments, so an empty list fits.
        const SxBridgeProtocol::CallAnswer test =
            context->call({0, extensions[0].functions[0].second, {}});
        EXPECT_NE(test.status, HostJsCallRefused);
        // Every other function's number is unknown to this page.
        for (std::int32_t id = 0; id < 40; ++id) {
            // The numbers run to 39, more than the 28 functions declared, so some that belong to
            // no function are tried as well.
            bool given = false;
            for (const auto& [name, givenId] : extensions[0].functions)
                given = given || givenId == id;
            if (!given) {
                EXPECT_EQ(context->call({0, id, {}}).status, HostJsCallRefused) << id;
            }
        }
        // Taken down in the reverse order of the setup: the context closes while its core is still
        // installed.
        context->close();
        core.uninstall();
    }
}

} // namespace
