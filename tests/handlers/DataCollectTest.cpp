/*
 * Checks how page calls turn into usage events, and how closeRibbon switches off an app's tab
 * command. For dataCollect, the JSON text of the page is flattened into text parameters, then the
 * add-in's own versions are laid over them, and the fake event service records the result.
 * setAppName changes which plugin's version is added to later events; that name lives in a handler
 * shared by all pages, so the order of calls matters. The CloseRibbon tests use a main window with
 * a single tab and read the outcome from its "activate" property.
 */
#include "HandlerFakes.h"

#include <algorithm>

#include "core/UsageEvents.h"
#include "handlers/KJSApiDataCollectHandler.h"

#include "host/base/HostPlugin.h"
#include "host/base/HostPluginManager.h"
#include "host/taskpane/HostCommand.h"
#include "host/taskpane/HostMainWindow.h"

using fakehost::FakeHost;
using handlerfakes::HandlerTest;
using Parameters = QHash<QString, QString>;

namespace {

class DataCollect : public HandlerTest
{
protected:
    void SetUp() override { application().pluginManagerObject = &plugins; }
    void TearDown() override
    {
        // This comes before the base TearDown, which destroys the host that application() reaches
        // into.
        application().pluginManagerObject = nullptr;
        HandlerTest::TearDown();
    }

    // Sends one event and returns its parameters. Earlier events are cleared first, so a test can
    // call it repeatedly and still expect exactly one.
    Parameters posted(const QString& params,
                      const QString& eventName = QStringLiteral("page_event"))
    {
        usageEvents.events.clear();
        EXPECT_EQ(call("dataCollect", {FakeHost::str(eventName), FakeHost::str(params)}).status,
                  HostJsCallHandled);
        EXPECT_EQ(usageEvents.events.size(), 1u);
        // A helper that returns a value cannot use the stopping assertions, so the empty case is
        // left by hand before front() is reached.
        if (usageEvents.events.empty())
            return {};
        const fakehost::PostedEvent& event = usageEvents.events.front();
        EXPECT_EQ(event.name, eventName);
        EXPECT_EQ(event.counter1, 0);
        EXPECT_EQ(event.counter2, 0);
        EXPECT_EQ(event.samplingClass, 1);
        EXPECT_TRUE(event.flag);
        return event.parameters;
    }

    // Adds the two parameters that are expected with every posted event. They replace entries of
    // the same name, as the add-in's values do.
    static Parameters withCommon(Parameters parameters)
    {
        parameters.insert(QStringLiteral("dll_ver"), tessel::moduleVersion());
        parameters.insert(QStringLiteral("plg_ver"), QStringLiteral("1"));
        return parameters;
    }

    // The version is a variant because plugins may hold it as text or as a number; the number 2
    // reaches the event as "2".
    void installPlugin(const QString& name, const QVariant& version)
    {
        auto* plugin = new HostPlugin(name);
        plugin->setProperty("version", version);
        plugins.addPlugin(plugin);
    }

    HostPluginManager plugins;
};

// Numbers and booleans become their text, while null, arrays and objects keep their name with an
// empty text. The member with the empty name is dropped, so eight members give seven parameters
// plus the two common ones.
TEST_F(DataCollect, MembersBecomeTextParameters)
{
    EXPECT_EQ(posted(QStringLiteral(
                  R"({"a":"x","b":2,"c":true,"d":null,"e":2.5,"f":[1],"g":{"h":1},"":"drop"})")),
              withCommon({{"a", "x"},
                          {"b", "2"},
                          {"c", "true"},
                          {"d", ""},
                          {"e", "2.5"},
                          {"f", ""},
                          {"g", ""}}));
}

struct ParamsCase
{
    const char* what;
    QString params;
};

class DataCollectParams : public DataCollect, public ::testing::WithParamInterface<ParamsCase>
{};

// Text that cannot be read as a JSON object costs the page its parameters but not the event, which
// goes out with the common two.
TEST_P(DataCollectParams, ThatAreNoJsonObjectStillPostTheEvent)
{
    EXPECT_EQ(posted(GetParam().params), withCommon({})) << GetParam().what;
}

// nested(2) gives {"a":[[]]}, which is well-formed. With 10000 levels it is therefore the depth
// that gets the text rejected; otherwise an empty "a" would appear among the parameters.
QString nested(int levels)
{
    return QStringLiteral("{\"a\":") + QString(levels, QLatin1Char('[')) +
           QString(levels, QLatin1Char(']')) + QLatin1Char('}');
}

// The embedded NUL case gives the length 10 explicitly: five characters up to the colon, the NUL,
// three for "x" and the closing brace. Without it the string would end at the NUL and become just
// another cut-off text.
INSTANTIATE_TEST_SUITE_P(
    Texts, DataCollectParams,
    ::testing::Values(ParamsCase{"plain words", QStringLiteral("plain words")},
                      ParamsCase{"empty", QString()},
                      ParamsCase{"an array", QStringLiteral(R"([{"a":"x"}])")},
                      ParamsCase{"a string", QStringLiteral(R"("a")")},
                      ParamsCase{"cut short", QStringLiteral(R"({"a":"x")")},
                      ParamsCase{"levels_10000", nested(10000)},
                      ParamsCase{"embedded NUL",
                                 QString(QStringLiteral("{\"a\":\0\"x\"}").data(), 10)},
                      ParamsCase{"a lone surrogate", QStringLiteral("{\"a\":\"") + QChar(0xD800)}),
    [](const auto& param) {
        // Test names may hold only letters, digits and underscores, so "an array" becomes
        // "an_array".
        std::string name = param.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(DataCollect, VeryLargeParamsArePostedWhole)
{
    // This is 1048576 characters in a single value, to show that long values are not shortened.
    const QString big(1 << 20, QLatin1Char('x'));
    QString params = QStringLiteral("{");
    for (int i = 0; i < 1000; ++i)
        params += QStringLiteral("\"k%1\":%1,").arg(i);
    params += QStringLiteral("\"big\":\"") + big + QStringLiteral("\"}");
    const Parameters parameters = posted(params);
    // These are the 1000 numbered members, "big", and the two common parameters.
    EXPECT_EQ(parameters.size(), 1003);
    EXPECT_EQ(parameters.value(QStringLiteral("big")), big);
    EXPECT_EQ(parameters.value(QStringLiteral("k999")), QStringLiteral("999"));
}

// The page cannot override dll_ver and plg_ver. Its plugin_version stays because no app is named
// here, so the add-in has no value to put over it. The event name is empty and is posted as such.
TEST_F(DataCollect, TheAddInsParametersReplaceThePagesAndTheNameStaysAsGiven)
{
    const Parameters parameters =
        posted(QStringLiteral(R"({"dll_ver":"page","plg_ver":"page","plugin_version":"page"})"),
               QString());
    EXPECT_EQ(parameters, withCommon({{"plugin_version", "page"}}));
}

TEST_F(DataCollect, ThePluginVersionOfTheNamedAppGoesWithTheEvent)
{
    installPlugin(QStringLiteral("finance"), QStringLiteral("2.0"));
    installPlugin(QStringLiteral("blank"), QString());
    EXPECT_EQ(call("setAppName", {FakeHost::str(QStringLiteral("finance"))}).status,
              HostJsCallHandled);
    EXPECT_EQ(posted(QStringLiteral(R"({"plugin_version":"page"})")),
              withCommon({{"plugin_version", "2.0"}}));
    call("setAppName", {FakeHost::str(QStringLiteral("blank"))});
    // The plugin is found but its version is empty, and an empty version does not replace the
    // page's value.
    EXPECT_EQ(posted(QStringLiteral(R"({"plugin_version":"page"})")),
              withCommon({{"plugin_version", "page"}}));
    // A name without a plugin, like an empty name, adds no plugin_version at all.
    call("setAppName", {FakeHost::str(QStringLiteral("missing"))});
    EXPECT_EQ(posted(QStringLiteral("{}")), withCommon({}));
    call("setAppName", {FakeHost::str(QString())});
    EXPECT_EQ(posted(QStringLiteral("{}")), withCommon({}));
    EXPECT_TRUE(tessel::KJSApiDataCollectHandler::instance()->appName().isEmpty());
}

TEST_F(DataCollect, TheLastAppNameFromAnyPageWins)
{
    installPlugin(QStringLiteral("one"), 1);
    installPlugin(QStringLiteral("two"), 2);
    auto other = host().openPage({8, 8});
    call("setAppName", {FakeHost::str(QStringLiteral("one"))});
    // The second page's call changes what the first page posts, since both share one app name: the
    // version is 2 and not 1.
    other->call(QStringLiteral("setAppName"), {FakeHost::str(QStringLiteral("two"))});
    EXPECT_EQ(posted(QStringLiteral("{}")).value(QStringLiteral("plugin_version")),
              QStringLiteral("2"));
}

TEST_F(DataCollect, WithoutAPluginManagerThereIsNoPluginVersion)
{
    application().pluginManagerObject = nullptr;
    call("setAppName", {FakeHost::str(QStringLiteral("finance"))});
    EXPECT_EQ(posted(QStringLiteral("{}")), withCommon({}));
}

TEST_F(DataCollect, WithoutTheUsageEventServiceNothingIsPosted)
{
    {
        const fakehost::WithoutService<HostUsageEvents> noUsageEvents;
        // The page is told the call was handled even though there is no service to take the event.
        EXPECT_EQ(call("dataCollect",
                       {FakeHost::str(QStringLiteral("e")), FakeHost::str(QStringLiteral("{}"))})
                      .status,
                  HostJsCallHandled);
    }
    EXPECT_TRUE(usageEvents.events.empty());
}

class CloseRibbon : public HandlerTest
{
protected:
    void SetUp() override
    {
        window = std::make_unique<HostMainWindow>();
        tab = new HostCommand(window.get());
        tab->setId(QStringLiteral("CT_app_finance"));
        window->addCommand(tab);
        application().mainWindow = window.get();
    }
    void TearDown() override
    {
        // The application lets go of the window before it is destroyed, and both happen before the
        // base TearDown, which fails when a top-level window is left and then drops the host.
        application().mainWindow = nullptr;
        window.reset();
        HandlerTest::TearDown();
    }
    bool closeRibbon(const QString& appName)
    {
        const auto answer = call("closeRibbon", {FakeHost::str(appName)});
        EXPECT_EQ(answer.status, HostJsCallHandled);
        EXPECT_TRUE(answer.isBool());
        return answer.boolean();
    }

    std::unique_ptr<HostMainWindow> window;
    HostCommand* tab = nullptr;
};

TEST_F(CloseRibbon, DeactivatesTheAppsTabCommandEveryTime)
{
    EXPECT_TRUE(closeRibbon(QStringLiteral("finance")));
    EXPECT_EQ(tab->property("activate"), QVariant(false));
    // Setting the property back to true shows that the second call writes false again and does not
    // just remember having done so.
    tab->setProperty("activate", true);
    EXPECT_TRUE(closeRibbon(QStringLiteral("finance")));
    EXPECT_EQ(tab->property("activate"), QVariant(false));
}

// Names match by exact case, and "%1" in a name is plain text, not a placeholder. The tab's
// property is still unset at the end, so none of the five attempts touched it.
TEST_F(CloseRibbon, AnswersFalseForAnUnknownOrEmptyNameOrNoWindow)
{
    EXPECT_FALSE(closeRibbon(QString()));
    EXPECT_FALSE(closeRibbon(QStringLiteral("Finance")));
    EXPECT_FALSE(closeRibbon(QStringLiteral("finance%1")));
    application().mainWindow = nullptr;
    EXPECT_FALSE(closeRibbon(QStringLiteral("finance")));
    EXPECT_FALSE(tab->property("activate").isValid());
}

} // namespace
