// The bridge's keys decide which prompts are calls: only the open document's key, from the
// origin that document opened with; and which open documents: one for each navigation.

#include "js/SxBridgeKeys.h"

#include <gtest/gtest.h>

namespace {

using Kind = SxBridgeKeys::Kind;

// The two origins differ in the port alone, which is enough to make them different origins.
const QUrl kOrigin(QStringLiteral("http://127.0.0.1:8001/"));
const QUrl kOtherOrigin(QStringLiteral("http://127.0.0.1:8002/"));
// Lies in kOrigin, so expecting this page lets a document of kOrigin open and no document of
// kOtherOrigin.
const QUrl kPage(QStringLiteral("http://127.0.0.1:8001/index.html"));

TEST(SxBridgeKeys, ThePageKeyOpensADocumentWhoseKeyAloneCallsFromItsOrigin)
{
    SxBridgeKeys keys;
    // The order is fixed: a navigation is announced, the page key is then good for opening, and
    // opening hands out a second key that is good for calls.
    keys.expectDocument(kPage);
    ASSERT_EQ(keys.classify(kOrigin, keys.pageKey()), Kind::Open);
    const QString key = keys.openDocument(kOrigin);
    ASSERT_FALSE(key.isEmpty());
    EXPECT_NE(key, keys.pageKey());

    EXPECT_EQ(keys.classify(kOrigin, key), Kind::Call);
    EXPECT_EQ(keys.classify(kOtherOrigin, key), Kind::Refused) << "a frame of another origin";
    EXPECT_EQ(keys.classify(QUrl(), key), Kind::Refused) << "an opaque origin";
    // One character too many is refused, so a key has to match as a whole and not just at its
    // start.
    EXPECT_EQ(keys.classify(kOrigin, key + QLatin1Char('0')), Kind::Refused);
    // The prefix decides whether a text is meant for the bridge: with it but without a valid key
    // it is refused, without it the prompt is left to the page.
    EXPECT_EQ(keys.classify(kOrigin, QStringLiteral("sx-bridge:")), Kind::Refused);
    EXPECT_EQ(keys.classify(kOrigin, QStringLiteral("What is your name?")), Kind::NotBridge)
        << "the page's own prompt()";
}

TEST(SxBridgeKeys, AnEarlierDocumentsKeyIsRefusedOnceTheNextOpens)
{
    SxBridgeKeys keys;
    keys.expectDocument(kPage);
    const QString first = keys.openDocument(kOrigin);
    // The second document needs an announcement of its own, because opening the first one used up
    // the earlier one.
    keys.expectDocument(kPage);
    const QString second = keys.openDocument(kOrigin);
    EXPECT_NE(first, second);
    // The earlier key has to fail while the later one works, so a document that was replaced
    // cannot go on calling.
    EXPECT_EQ(keys.classify(kOrigin, first), Kind::Refused);
    EXPECT_EQ(keys.classify(kOrigin, second), Kind::Call);

    keys.closeDocument();
    EXPECT_EQ(keys.classify(kOrigin, second), Kind::Refused) << "a closed document calls nothing";
}

TEST(SxBridgeKeys, DocumentsOfOpaqueOriginsOpenNothing)
{
    // An opaque origin may arrive as an empty URL or as the text "null"; both are turned away even
    // though a navigation is expected.
    for (const QUrl& origin : {QUrl(), QUrl(QStringLiteral("null"))}) {
        // A new object for each origin, so that no state from the first round can affect the
        // second.
        SxBridgeKeys keys;
        keys.expectDocument(kPage);
        EXPECT_EQ(keys.classify(origin, keys.pageKey()), Kind::Refused)
            << origin.toString().toStdString();
        EXPECT_TRUE(keys.openDocument(origin).isEmpty());
        EXPECT_FALSE(keys.hasOpenDocument());
    }
}

TEST(SxBridgeKeys, ADocumentOpensOncePerNavigation)
{
    SxBridgeKeys keys;
    // The page key exists from the start, but is worth nothing until a navigation is announced.
    EXPECT_EQ(keys.classify(kOrigin, keys.pageKey()), Kind::Refused) << "before any navigation";
    EXPECT_TRUE(keys.openDocument(kOrigin).isEmpty());

    keys.expectDocument(kPage);
    keys.expectDocument(kPage); // a redirect: still one document
    const QString key = keys.openDocument(kOrigin);
    ASSERT_FALSE(key.isEmpty());
    // The first opening consumed the expectation; the refused repeat must leave the open document
    // and its key untouched.
    EXPECT_EQ(keys.classify(kOrigin, keys.pageKey()), Kind::Refused) << "a second hello";
    EXPECT_TRUE(keys.openDocument(kOrigin).isEmpty());
    EXPECT_EQ(keys.classify(kOrigin, key), Kind::Call) << "the open document goes on";
}

TEST(SxBridgeKeys, EveryPageHasItsOwnKey)
{
    SxBridgeKeys one;
    SxBridgeKeys two;
    // Only `one` expects a document, so the refusal below is due to the foreign key and not to a
    // missing navigation.
    one.expectDocument(kPage);
    EXPECT_NE(one.pageKey(), two.pageKey());
    EXPECT_EQ(one.classify(kOrigin, two.pageKey()), Kind::Refused);
}

TEST(SxBridgeKeys, ANavigationBeforeTheBridgeWasGivenOpensNothingAfterwards)
{
    // A spare page's about:blank navigated before its page had a bridge: only the navigation
    // after the handover may open a document.
    SxBridgeKeys keys;
    keys.expectDocument(kPage);
    // Drops the expectation only: the same object opens a document again after the next
    // announcement.
    keys.forgetExpectedDocument();
    EXPECT_EQ(keys.classify(kOrigin, keys.pageKey()), Kind::Refused);
    EXPECT_TRUE(keys.openDocument(kOrigin).isEmpty());

    keys.expectDocument(kPage);
    EXPECT_FALSE(keys.openDocument(kOrigin).isEmpty());
}

TEST(SxBridgeKeys, OnlyADocumentOfTheNavigationsTargetOpens)
{
    // While the view goes to another origin, the document still shown may make documents of its
    // own (javascript: URLs): they open nothing and leave the target its place.
    SxBridgeKeys keys;
    keys.expectDocument(QUrl(QStringLiteral("http://127.0.0.1:8002/next.html")));
    EXPECT_EQ(keys.classify(kOrigin, keys.pageKey()), Kind::Refused);
    EXPECT_TRUE(keys.openDocument(kOrigin).isEmpty());
    // Still open to the target, which shows that the failed attempt from kOrigin did not use up
    // the expectation.
    EXPECT_EQ(keys.classify(kOtherOrigin, keys.pageKey()), Kind::Open);

    // A redirect moves the target; the last one counts.
    keys.expectDocument(kPage);
    // kOtherOrigin was the target until the line above; expecting kPage replaced it and did not
    // add a second choice.
    EXPECT_TRUE(keys.openDocument(kOtherOrigin).isEmpty());
    EXPECT_FALSE(keys.openDocument(kOrigin).isEmpty());
}

TEST(SxBridgeKeys, ABlobDocumentHasTheOriginInsideItsUrl)
{
    SxBridgeKeys keys;
    // QUrl sees the scheme "blob" and no host here, so the origin has to be taken from the URL
    // that follows "blob:".
    keys.expectDocument(QUrl(QStringLiteral("blob:http://127.0.0.1:8001/0f1e2d3c")));
    EXPECT_TRUE(keys.openDocument(kOtherOrigin).isEmpty());
    EXPECT_FALSE(keys.openDocument(kOrigin).isEmpty());
}

} // namespace

TEST(SxBridgeKeys, KeysAreBlottedOutOfWhatIsPrinted)
{
    SxBridgeKeys keys;
    keys.expectDocument(kPage);
    const QString documentKey = keys.openDocument(kOrigin);
    ASSERT_FALSE(documentKey.isEmpty());
    const QString text =
        QStringLiteral("Blocked prompt('%1') and '%2', prefix alone: sx-bridge:xyz")
            .arg(keys.pageKey(), documentKey);
    // The call is given the text alone, not the keys object. Both kinds of key are replaced, while
    // the prefix followed by something that is no key, "sx-bridge:xyz", stays as it is.
    EXPECT_EQ(SxBridgeKeys::withoutKeys(text),
              QStringLiteral("Blocked prompt('sx-bridge:(key)') and 'sx-bridge:(key)', prefix "
                             "alone: sx-bridge:xyz"));
    EXPECT_EQ(SxBridgeKeys::withoutKeys(QStringLiteral("no key")), QStringLiteral("no key"));
}
