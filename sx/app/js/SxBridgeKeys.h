#pragma once

#include <QString>
#include <QUrl>

// The keys of one page's bridge. The page key is built into the bridge's isolated-world script,
// which no script of the page can read; it only opens documents, one for each navigation of the
// main frame. Each document that opens gets its own key, bound to the document's security
// origin; every call must carry the key of the document that is open now and come from that
// origin, so neither a later document, nor a frame of another origin, nor a stale key from an
// earlier document is answered.
class SxBridgeKeys
{
public:
    // What a prompt is to the bridge.
    enum class Kind
    {
        NotBridge, // not ours: the page's own prompt()
        Open,      // the isolated world of a new document says hello
        Call,      // a call of the open document
        Refused,   // shaped like a key but not valid here
    };

    SxBridgeKeys();

    QString pageKey() const { return m_pageKey; }
    // The main frame navigates to `target` (or is redirected there): the next document of the
    // target's origin may open. Documents that no navigation made (a javascript: URL's result, a
    // second hello) open nothing, nor does the document still shown while the navigation runs.
    void expectDocument(const QUrl& target);
    // Only a navigation after this may open a document.
    void forgetExpectedDocument() { m_expectingDocument = false; }
    // Classifies a prompt from a frame of `origin` with `message` as its text.
    Kind classify(const QUrl& origin, const QString& message) const;
    // Opens a document of `origin` and answers its key; the previous document's key ends.
    // Opaque origins (data:, about:blank, sandboxed frames) get none: an empty key, and so
    // does a document no navigation announced.
    QString openDocument(const QUrl& origin);
    void closeDocument();
    bool hasOpenDocument() const { return !m_documentKey.isEmpty(); }
    QString documentKey() const { return m_documentKey; }

    static QString makeKey();
    // `bytes` random bytes as hex digits.
    static QString randomHex(int bytes);
    static bool looksLikeKey(const QString& message);
    // `text` with every key in it blotted out, for what sx prints or logs: Chromium quotes a
    // prompt it blocks (while a document unloads) in a console message.
    static QString withoutKeys(QString text);

private:
    bool mayOpen(const QUrl& origin) const;

    QString m_pageKey;
    QString m_documentKey;
    QUrl m_documentOrigin;
    QUrl m_expectedTarget;
    bool m_expectingDocument = false;
};
