/*
 * Answers the native side of a page's script bridge. Two injected scripts run when a main-frame
 * document is created; bridge requests then arrive as JavaScript prompts, which m_keys tells apart
 * from the page's own. An opening request replaces the page's context and is answered with a key
 * and the extensions; a call goes to that context, and its answer returns as the prompt's result.
 * Native code may retire or delete the page during a call, so a depth count delays deletion and a
 * guarded pointer shows whether members may still be touched.
 */
#include "SxWebPage.h"

#include "SxBridgeProtocol.h"
#include "SxJsCore.h"
#include "SxPageContext.h"

#include "host/js/HostBrowsersGroup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <cstdio>

// The threshold is warning, so the qCDebug lines here print nothing until logging rules enable the
// category.
Q_LOGGING_CATEGORY(lcSxPage, "sx.page", QtWarningMsg)

namespace {

const QString kRefused = SxBridgeProtocol::refusedAnswer();

QString resourceText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString& keeperSource()
{
    // Read once, on first use, and kept for every page; a failed read leaves an empty script.
    static const QString source = resourceText(QStringLiteral(":/sx/bridge-keeper.js"));
    return source;
}

const QString& pageSideSource()
{
    static const QString source = resourceText(QStringLiteral(":/sx/bridge.js"));
    return source;
}

QWebEngineScript documentCreationScript(const QString& name, const QString& source,
                                        QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    script.setRunsOnSubFrames(false);
    return script;
}

// Catches the first navigation of a window a page asked for and hands its URL on. It belongs to
// the page that asked: a window that never navigates (window.open() with no URL, about:blank,
// a javascript: URL) goes with its opener at the latest.
class PopupCatcher final : public QWebEnginePage
{
public:
    PopupCatcher(QWebEnginePage* opener, std::function<void(const QUrl&)> handler)
        : QWebEnginePage(opener->profile(), opener)
        , m_handler(std::move(handler))
    {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (m_handler)
            m_handler(url);
        // Cleared so that another navigation before the deferred deletion hands on no second URL.
        // Deletion has to wait because the engine is still inside this call.
        m_handler = nullptr;
        deleteLater();
        return false;
    }

private:
    std::function<void(const QUrl&)> m_handler;
};

bool consolePrinted = false;

const char* levelName(QWebEnginePage::JavaScriptConsoleMessageLevel level)
{
    switch (level) {
    case QWebEnginePage::InfoMessageLevel:
        return "info";
    case QWebEnginePage::WarningMessageLevel:
        return "warning";
    case QWebEnginePage::ErrorMessageLevel:
        return "error";
    }
    return "info";
}

// "console warning file:///p/index.html:12: text": one line a message, as a terminal shows it.
void printConsoleMessage(QWebEnginePage::JavaScriptConsoleMessageLevel level,
                         const QString& message, int lineNumber, const QString& sourceId)
{
    // The message is filled in last, so a "%1" in its text is printed as it stands.
    const QString line = QStringLiteral("console %1 %2:%3: %4\n")
                             .arg(QLatin1String(levelName(level)), sourceId)
                             .arg(lineNumber)
                             .arg(message);
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

} // namespace

SxWebPage::SxWebPage(SxJsCore* core, HostBrowsersGroup* group, QObject* parent)
    : QWebEnginePage(parent)
    , m_core(core)
    , m_group(group)
    , m_viewId(core ? core->allocateViewId() : 0)
{
    if (m_group)
        m_group->AddRef();
    // A dead renderer takes its document with it, so the context must not outlive it as the
    // current one.
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { closeContext(); });
    if (m_group && m_core)
        injectBridge();
}

SxWebPage::~SxWebPage()
{
    // The context closes while this page still holds its reference on the group.
    closeContext();
    if (m_group) {
        m_group->Release();
        // A browser widget's group lives on in the registry only: it has nothing to serve.
        if (m_core)
            m_core->extensions().forgetUnusedGroups();
    }
}

void SxWebPage::joinGroup(HostBrowsersGroup* group)
{
    // A page gets a group at most once: one that has a group, or is already retired, stays as it
    // is.
    if (m_group || !group || !m_core || m_retired)
        return;
    m_group = group;
    m_group->AddRef();
    closeContext();
    // Scripts injected now first run in the next document, so a navigation accepted before this
    // point must not count as one that brings a bridge.
    m_keys.forgetExpectedDocument();
    injectBridge();
}

void SxWebPage::injectBridge()
{
    // Names only the two parts of the bridge share; a page that finds them learns no key.
    const QString channel = QStringLiteral("sx-bridge-") + SxBridgeKeys::randomHex(8);
    // The keeper's world is its own: no page script can see or call this.
    m_deliverName = QStringLiteral("__sxDeliver");
    // Works on a copy, since the cached source keeps its placeholders for other pages. The channel
    // name goes into both scripts, the page key and the delivery name into the keeper alone.
    QString keeper = keeperSource();
    keeper.replace(QLatin1String("@PAGE_KEY@"), m_keys.pageKey());
    keeper.replace(QLatin1String("@CHANNEL@"), channel);
    keeper.replace(QLatin1String("@DELIVER@"), m_deliverName);
    QString pageSide = pageSideSource();
    pageSide.replace(QLatin1String("@CHANNEL@"), channel);
    scripts().insert(documentCreationScript(QStringLiteral("sx-bridge-keeper"), keeper,
                                            QWebEngineScript::ApplicationWorld));
    scripts().insert(
        documentCreationScript(QStringLiteral("sx-bridge"), pageSide, QWebEngineScript::MainWorld));
}

void SxWebPage::closeContext()
{
    m_keys.closeDocument();
    // Moving the pointer out empties m_context before close() runs, so code re-entering the page
    // finds no current context, while the local keeps the object alive until close() returns.
    if (std::shared_ptr<SxPageContext> context = std::move(m_context))
        context->close();
}

void SxWebPage::retire()
{
    // Set first, so a request arriving while the context closes is refused. With a request still
    // running, deletion is left to answerRequest.
    m_retired = true;
    closeContext();
    if (m_requestDepth == 0)
        deleteLater();
}

namespace {
// Counts a wait of the renderer on the host; the page may be gone when the wait ends.
class HostWait
{
public:
    // `count` refers to a member of the page, so the destructor may touch it only while the
    // guarded pointer is set. `calls` is a running total and is never lowered.
    HostWait(QObject* page, int& count, quint64& calls)
        : m_page(page)
        , m_count(count)
    {
        ++m_count;
        ++calls;
    }
    ~HostWait()
    {
        if (m_page)
            --m_count;
    }
    HostWait(const HostWait&) = delete;
    HostWait& operator=(const HostWait&) = delete;

private:
    QPointer<QObject> m_page;
    int& m_count;
};
} // namespace

void SxWebPage::javaScriptAlert(const QUrl& securityOrigin, const QString& message)
{
    const HostWait wait(this, m_hostWaits, m_hostCalls);
    QWebEnginePage::javaScriptAlert(securityOrigin, message);
}

bool SxWebPage::javaScriptConfirm(const QUrl& securityOrigin, const QString& message)
{
    const HostWait wait(this, m_hostWaits, m_hostCalls);
    return QWebEnginePage::javaScriptConfirm(securityOrigin, message);
}

bool SxWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                 const QString& defaultValue, QString* result)
{
    // Covers bridge requests as well as the page's own prompts, since both come through here.
    const HostWait wait(this, m_hostWaits, m_hostCalls);
    return answerPrompt(securityOrigin, message, defaultValue, result);
}

bool SxWebPage::answerPrompt(const QUrl& securityOrigin, const QString& message,
                             const QString& defaultValue, QString* result)
{
    // Returning true hands *result to the waiting script, so refusals return true as well; only
    // the page's own prompts reach the base class and show a dialog.
    switch (m_keys.classify(securityOrigin, message)) {
    case SxBridgeKeys::Kind::NotBridge:
        return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    // The text must be exactly "[0]" and the page not retired; anything else under this kind is
    // refused without touching the current context.
    case SxBridgeKeys::Kind::Open:
        *result = defaultValue == QLatin1String("[0]") && !m_retired ? openDocument(securityOrigin)
                                                                     : kRefused;
        return true;
    case SxBridgeKeys::Kind::Call:
        *result = answerRequest(defaultValue);
        return true;
    case SxBridgeKeys::Kind::Refused:
        break;
    }
    qCDebug(lcSxPage) << "page" << m_viewId << "refused a bridge prompt from" << securityOrigin;
    *result = kRefused;
    return true;
}

QString SxWebPage::answerRequest(const QString& request)
{
    // The local reference keeps the context alive if native code closes or replaces it during the
    // call.
    std::shared_ptr<SxPageContext> context = m_context;
    if (m_retired || !context)
        return kRefused;
    // Checked before parsing. The limit is 8 * 1024 * 1024 = 8388608 UTF-16 units: a request of
    // that size passes, one unit more is refused, and the text names 8 MiB.
    if (request.size() > kMaxRequestLength) {
        SxBridgeProtocol::CallAnswer refused;
        refused.status = HostJsCallRefused;
        refused.refusal = QStringLiteral("refused: its arguments are more than %1 MiB of JSON")
                              .arg(kMaxRequestLength / (1024 * 1024));
        return SxBridgeProtocol::formatAnswer(refused);
    }
    const std::optional<SxBridgeProtocol::CallRequest> call = SxBridgeProtocol::parseCall(
        SxBridgeProtocol::parseRequest(request, kMaxRequestLength), context->extensionCount());
    if (!call)
        return kRefused;
    // The page's owner may retire it while native code runs (a page closing its own dialog).
    QPointer<SxWebPage> self(this);
    // Calls can nest when native code re-enters the page. If it is retired at depth 2, the inner
    // return lowers the depth to 1 and deletes nothing; the outer one reaches 0 and schedules the
    // deletion.
    ++m_requestDepth;
    const QString answer = SxBridgeProtocol::formatAnswer(context->call(*call));
    // The page was deleted during the call: only locals may be used from here.
    if (!self)
        return answer;
    --m_requestDepth;
    if (m_retired && m_requestDepth == 0)
        deleteLater();
    return answer;
}

QString SxWebPage::openDocument(const QUrl& origin)
{
    // Must precede m_keys.openDocument, because closeContext also closes the document in m_keys
    // and would end the new one.
    closeContext();
    const QString key = m_keys.openDocument(origin);
    // Without a key no context is made, and the page is left with none.
    if (key.isEmpty())
        return kRefused;
    QPointer<SxWebPage> self(this);
    // The runner is handed to the context, which others may keep longer than the page; once the
    // page is gone it does nothing.
    auto runner = [self](const QString& script) {
        if (self)
            self->runJavaScript(script, QWebEngineScript::ApplicationWorld);
    };
    m_context = m_core->createContext(m_viewId, m_group, url(), m_deliverName, runner);
    qCDebug(lcSxPage) << "page" << m_viewId << "document" << m_context->id().second << url();
    const QJsonObject hello =
        SxBridgeProtocol::formatHello(m_context->id().second, key, m_context->describe());
    return QString::fromUtf8(QJsonDocument(hello).toJson(QJsonDocument::Compact));
}

void SxWebPage::setConsolePrinted(bool printed)
{
    consolePrinted = printed;
}

void SxWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceId)
{
    // Keys are taken out before the text reaches either the log or standard error.
    const QString text = SxBridgeKeys::withoutKeys(message);
    qCDebug(lcSxPage).noquote() << "console" << int(level) << sourceId << lineNumber << text;
    if (consolePrinted)
        printConsoleMessage(level, text, lineNumber, sourceId);
}

bool SxWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    const bool accepted = QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // Noted only for main-frame navigations the base class accepted; subframes and refused
    // navigations leave the keys alone.
    if (accepted && isMainFrame)
        m_keys.expectDocument(url);
    return accepted;
}

QWebEnginePage* SxWebPage::createWindow(WebWindowType)
{
    if (!popupHandler)
        return nullptr;
    // One window a page may have asked for at a time: an earlier one that never navigated goes.
    if (m_popup)
        m_popup->deleteLater();
    // The catcher gets its own copy of the handler. m_popup turns null by itself once the catcher
    // is deleted.
    m_popup = new PopupCatcher(this, popupHandler);
    return m_popup;
}
