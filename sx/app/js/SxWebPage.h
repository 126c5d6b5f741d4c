#pragma once

#include "SxBridgeKeys.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QWebEnginePage>

#include <functional>
#include <memory>

struct HostBrowsersGroup;
class SxJsCore;
class SxPageContext;

Q_DECLARE_LOGGING_CATEGORY(lcSxPage)

// A page whose documents see the extensions of its browsers group. The bridge runs in two parts,
// both injected into the main frame at document creation: a keeper in an isolated world, which
// holds the keys and sends the synchronous requests as prompts, and the page's side in the main
// world, which defines the extension objects and hands each call to the keeper as a DOM event.
// No script of the page can read the keeper's keys, whenever it runs (see SxBridgeKeys).
class SxWebPage : public QWebEnginePage
{
    Q_OBJECT

public:
    static constexpr int kMaxRequestLength = 8 * 1024 * 1024;

    // `group` may be null: the page then gets no bridge at all.
    SxWebPage(SxJsCore* core, HostBrowsersGroup* group, QObject* parent = nullptr);
    ~SxWebPage() override;

    std::int32_t viewId() const { return m_viewId; }
    HostBrowsersGroup* group() const { return m_group; }
    // Gives a page made without a group (a spare view's) its group and the bridge. Only the
    // page's next main-frame navigation opens a document; the current one stays without.
    void joinGroup(HostBrowsersGroup* group);
    // The context of the current document, or null before its bridge said hello.
    std::shared_ptr<SxPageContext> currentContext() const { return m_context; }
    // Ends the current document's context: its functions become no-ops.
    void closeContext();
    // Deletes the page once no request of its own is running.
    void retire();

    // Whether every page's console messages go to standard error (sx --console).
    static void setConsolePrinted(bool printed);

    // Answers one bridge request (the prompt's text); public for the benchmarks' raw transport.
    QString answerRequest(const QString& request);

    // The renderer waits for the host: the page's own alert, confirm or prompt is up, or a bridge
    // request is being answered.
    bool waitsForHost() const { return m_hostWaits > 0; }
    // How many such waits the renderer began so far.
    quint64 hostCalls() const { return m_hostCalls; }

    // Asked for a new window with the URL it would show; the page opens no windows itself.
    std::function<void(const QUrl& url)> popupHandler;

    // The current document's key, for the test control channel only.
    // The keys, for the test control channel only.
    const SxBridgeKeys& keysForTests() const { return m_keys; }

protected:
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int lineNumber, const QString& sourceId) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    void injectBridge();
    QString openDocument(const QUrl& origin);
    bool answerPrompt(const QUrl& securityOrigin, const QString& message,
                      const QString& defaultValue, QString* result);

    SxJsCore* m_core;
    HostBrowsersGroup* m_group;
    const std::int32_t m_viewId;
    SxBridgeKeys m_keys;
    QString m_deliverName;
    QPointer<QWebEnginePage> m_popup;
    std::shared_ptr<SxPageContext> m_context;
    int m_requestDepth = 0;
    int m_hostWaits = 0;
    quint64 m_hostCalls = 0;
    bool m_retired = false;
};
