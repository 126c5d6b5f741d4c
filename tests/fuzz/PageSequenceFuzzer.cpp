// A sequence of what pages do to the bridge, one step a line, each page with its own keys and
// document contexts as sx's web page keeps them (its prompt path: the key's class, then the hello
// or the call), running the add-in's "Extension" object on a host without windows of its own.
// After each step the promises of the keys and the page contexts are checked against a model of
// the page side: which document is open with which key, which page functions the page holds.
//
// Steps (P is a page, 0 to 2; a missing word is empty):
//   nav P URL                  the main frame navigates to URL (the next document may open)
//   hello P ORIGIN [DEFAULT]   the keeper of a new document of ORIGIN says hello ("[0]")
//   call P KEY ORIGIN REQUEST  a request with KEY: cur (the open document's), old (the one
//                              before), page (the page key), other (the next page's) or a text
//   prompt P ORIGIN MESSAGE    the page's own prompt()
//   closing P                  the page's next call closes its context as the add-in's code ends
//   close P                    the page ends its document's context (a render process ends)
//   retire P                   the page's owner retires it
//   theme                      the host's theme changes, outside any call
//   events                     the event loop runs what is posted
//   policy [JSON]              documents opened from now on see the functions JSON allows

#include "FuzzPageHost.h"
#include "FuzzSupport.h"

#include "js/SxBridgeKeys.h"
#include "js/SxBridgeProtocol.h"
#include "js/SxFunctionPolicy.h"
#include "js/SxJsMarshal.h"
#include "js/SxPageContext.h"
#include "js/SxPageFunction.h"
#include "js/SxWebPage.h"

#include "host/js/HostJsExtensionObject.h"
#include "host/js/HostJsonConvert.h"
#include "jsapi/ExtensionFactory.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrl>

#include <array>
#include <atomic>

namespace {

fuzzsupport::PageHost* host = nullptr;
const QString kRefused = SxBridgeProtocol::refusedAnswer();
const QString kDeliverName = QStringLiteral("__sxDeliver");
constexpr int kPages = 3;
constexpr int kMaxSteps = 64;

struct Page;

// The add-in's extension object, through which a page may close its context while its call
// runs, once the add-in's code is done (a page closing its own dialog or pane).
class ClosingProxy final : public HostJsExtensionObject
{
public:
    ClosingProxy(HostJsExtensionObject* inner, Page* page)
        : m_inner(inner)
        , m_page(page)
    {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        return m_inner->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG count = --m_references;
        if (count == 0)
            delete this;
        return count;
    }
    std::int32_t classId() override { return m_inner->classId(); }
    std::int32_t getProperty(HostJsCallContext* context, std::int32_t id, void* finishArg,
                             HostJsValue* value, void* callbackArg) override
    {
        return m_inner->getProperty(context, id, finishArg, value, callbackArg);
    }
    std::int32_t setProperty(HostJsCallContext* context, std::int32_t id, HostJsValue* value,
                             void* callbackArg) override
    {
        return m_inner->setProperty(context, id, value, callbackArg);
    }
    std::int32_t invoke(HostJsCallContext* context, std::int32_t id, HostJsArgList* args,
                        HostJsValue* result, void* finishArg, void* callbackArg) override;
    HRESULT define(const HostJsDefineSource* source, HostJsBindingTarget* target) override
    {
        return m_inner->define(source, target);
    }
    std::int64_t handle() const override { return m_inner->handle(); }
    void reserved() override { m_inner->reserved(); }
    void setHandle(std::int64_t handle) override { m_inner->setHandle(handle); }
    void flags(std::int32_t* out) const override { m_inner->flags(out); }
    void setFlags(std::int32_t flags) override { m_inner->setFlags(flags); }

private:
    ~ClosingProxy() override { m_inner->Release(); }

    HostJsExtensionObject* m_inner;
    Page* m_page;
    std::atomic<ULONG> m_references{1};
};

// One web page: its keys and document context as SxWebPage keeps them, and what its page side
// knows (the open document's key and functions, the function table of its page functions).
struct Page
{
    void closeContext();
    QString answerPrompt(const QUrl& origin, const QString& message, const QString& value);
    QString openDocument(const QUrl& origin);
    QString answerRequest(const QString& request);

    int index = 0;
    std::int32_t viewId = 0;
    SxBridgeKeys keys;
    QUrl url;
    bool retired = false;
    std::shared_ptr<SxPageContext> context;
    bool closing = false;

    // The page side's view; its document stays when its context closes, with a key that ends.
    bool documentOpen = false;
    QString documentKey;
    QUrl documentOrigin;
    QString earlierKey;
    QSet<qint64> functions;
    QSet<qint32> described;
};

std::array<Page, kPages>* pages = nullptr;

HRESULT createProxied(void* slot, void* context)
{
    HostJsExtensionObject* inner = nullptr;
    tessel::extensionFactory(&inner, context);
    if (!inner)
        return E_FAIL;
    Page* owner = nullptr;
    for (Page& page : *pages) {
        if (page.context.get() == context)
            owner = &page;
    }
    *static_cast<HostJsExtensionObject**>(slot) = new ClosingProxy(inner, owner);
    return S_OK;
}

std::int32_t ClosingProxy::invoke(HostJsCallContext* context, std::int32_t id, HostJsArgList* args,
                                  HostJsValue* result, void* finishArg, void* callbackArg)
{
    const std::int32_t status = m_inner->invoke(context, id, args, result, finishArg, callbackArg);
    if (m_page && m_page->closing) {
        m_page->closing = false;
        m_page->closeContext();
    }
    return status;
}

void Page::closeContext()
{
    documentOpen = false;
    keys.closeDocument();
    if (std::shared_ptr<SxPageContext> closed = std::move(context))
        closed->close();
}

// As SxWebPage::answerPrompt, for a prompt whose text is `message` and default `value`.
QString Page::answerPrompt(const QUrl& origin, const QString& message, const QString& value)
{
    const SxBridgeKeys::Kind kind = keys.classify(origin, message);
    // The page side's view: only the key of the open document, from its origin, is a call.
    const bool isCurrentDocument =
        documentOpen && message == documentKey && origin == documentOrigin;
    fuzzsupport::require((kind == SxBridgeKeys::Kind::Call) == isCurrentDocument,
                         "a call is answered exactly for the open document's key and origin");
    fuzzsupport::require(kind != SxBridgeKeys::Kind::NotBridge ||
                             !message.startsWith(QLatin1String("sx-bridge:")),
                         "a prompt shaped like a key is the bridge's");
    switch (kind) {
    case SxBridgeKeys::Kind::NotBridge:
        return QString();
    case SxBridgeKeys::Kind::Open:
        return value == QLatin1String("[0]") && !retired ? openDocument(origin) : kRefused;
    case SxBridgeKeys::Kind::Call:
        return answerRequest(value);
    case SxBridgeKeys::Kind::Refused:
        break;
    }
    return kRefused;
}

// A document sees only what the function policy gives its page; sx's own pages see all.
void requireAllowed(const QUrl& page, const QString& function)
{
    const auto* policy = dynamic_cast<const SxFunctionPolicy*>(host->core.functionFilter());
    if (!policy || page.scheme() == QLatin1String("qrc"))
        return;
    const SxFunctionPolicy::Allowed& allowed = policy->allowedFor(page);
    fuzzsupport::require(allowed.all || allowed.names.contains(function),
                         "a document sees only the functions its page is given");
}

QString Page::openDocument(const QUrl& origin)
{
    closeContext();
    const QString key = keys.openDocument(origin);
    if (key.isEmpty())
        return kRefused;
    const int page = index;
    context =
        host->core.createContext(viewId, nullptr, url, kDeliverName, [page](const QString& script) {
            Page& self = (*pages)[std::size_t(page)];
            // A delivery outside a call: for the open document, to a function its page holds.
            const QString prefix =
                QStringLiteral("typeof window.%1==='function'&&window.%1(").arg(kDeliverName);
            fuzzsupport::require(script.startsWith(prefix) && script.endsWith(QLatin1String(");")),
                                 "a delivery is a call of the keeper's deliver function");
            const QString arguments = script.mid(prefix.size(), script.size() - prefix.size() - 2);
            const QJsonArray parsed =
                QJsonDocument::fromJson(('[' + arguments + ']').toUtf8()).array();
            fuzzsupport::require(parsed.size() == 2 && parsed.at(1).isString(),
                                 "a delivery names its document and carries one text");
            fuzzsupport::require(self.context && !self.context->isClosed() &&
                                     qint64(parsed.at(0).toDouble()) == self.context->id().second,
                                 "no delivery for a document that is not open");
            const QJsonArray delivery =
                QJsonDocument::fromJson(parsed.at(1).toString().toUtf8()).array();
            fuzzsupport::require(self.functions.contains(qint64(delivery.at(0).toDouble())),
                                 "a delivery calls a function the page holds");
        });
    context->addExtension(QStringLiteral("Extension"), &createProxied, url);
    const QJsonObject hello =
        SxBridgeProtocol::formatHello(context->id().second, key, context->describe());
    // The new document's page side starts with no functions and learns its own key.
    earlierKey = documentKey;
    documentKey = hello.value(QLatin1String("key")).toString();
    documentOpen = true;
    documentOrigin = origin;
    functions.clear();
    described.clear();
    for (const auto& extension : context->describe()) {
        for (const auto& function : extension.functions) {
            requireAllowed(url, function.first);
            described.insert(function.second);
        }
    }
    return QString::fromUtf8(QJsonDocument(hello).toJson(QJsonDocument::Compact));
}

void requireHeldAsThePageKnows(const Page& page)
{
    if (!page.context)
        return;
    fuzzsupport::require(page.context->liveFunctionCount() <= SxPageContext::kMaxLiveFunctions,
                         "the live functions stay within their bound");
    for (qint64 id : page.functions) {
        fuzzsupport::require(page.context->holdsFunction(id),
                             "a function the page sent is held or released");
    }
    fuzzsupport::require(std::size_t(page.functions.size()) == page.context->liveFunctionCount(),
                         "native code holds only functions the page still has");
}

// Told of its end, the add-in lets go of every function of the context.
void requireNoneHeld(const SxPageContext& closed)
{
    fuzzsupport::require(closed.liveFunctionCount() == 0, "a closed context holds no function");
}

// As SxWebPage::answerRequest, with the page side's settling of the answer.
QString Page::answerRequest(const QString& request)
{
    std::shared_ptr<SxPageContext> called = context;
    if (retired || !called)
        return kRefused;
    const std::optional<SxBridgeProtocol::CallRequest> call = SxBridgeProtocol::parseCall(
        SxBridgeProtocol::parseRequest(request, SxWebPage::kMaxRequestLength),
        called->extensionCount());
    if (!call)
        return kRefused;
    for (const QJsonValue& argument : call->arguments) {
        const qint64 id = SxJsMarshal::functionId(argument);
        if (id > 0)
            functions.insert(id);
    }
    const SxBridgeProtocol::CallAnswer answer = called->call(*call);
    fuzzsupport::require(answer.status == HostJsCallRefused || described.contains(call->function),
                         "a function the document was not given is refused");
    for (const QJsonValue& callback : answer.callbacks) {
        fuzzsupport::require(functions.contains(qint64(callback.toArray().at(0).toDouble())),
                             "a callback calls a function the page holds");
    }
    for (const QJsonValue& released : answer.released)
        functions.remove(qint64(released.toDouble()));
    if (context == called)
        requireHeldAsThePageKnows(*this);
    else
        requireNoneHeld(*called);
    const QString reply = SxBridgeProtocol::formatAnswer(answer);
    const QJsonArray parsed = QJsonDocument::fromJson(reply.toUtf8()).array();
    fuzzsupport::require(parsed.size() == 5 || (parsed.size() == 6 && !answer.refusal.isEmpty()),
                         "an answer is [status, hasValue, value, callbacks, released] and a "
                         "refusal may add its reason");
    return reply;
}

QString keyFor(const Page& page, const QString& choice)
{
    if (choice == QLatin1String("cur"))
        return page.documentKey;
    if (choice == QLatin1String("old"))
        return page.earlierKey;
    if (choice == QLatin1String("page"))
        return page.keys.pageKey();
    if (choice == QLatin1String("other"))
        return (*pages)[std::size_t((page.index + 1) % kPages)].documentKey;
    return choice;
}

void setPolicy(const QString& text)
{
    // As the profile the policy comes from, which refuses what Qt's parser would leak.
    const QByteArray json = text.toUtf8();
    if (HostJsonConvert::repeatsContainerMember(json))
        return;
    QString error;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    host->core.setFunctionPolicy(
        document.isObject() ? SxFunctionPolicy::fromJson(document.object(), &error) : std::nullopt);
}

// The words of a step: the first `count` words, and the rest of the line as the last.
QStringList wordsOf(const QString& line, int count)
{
    QStringList words;
    int at = 0;
    for (int i = 0; i < count; ++i) {
        const int space = line.indexOf(QLatin1Char(' '), at);
        if (space < 0) {
            words << line.mid(at);
            at = line.size();
            break;
        }
        words << line.mid(at, space - at);
        at = space + 1;
    }
    while (words.size() < count)
        words << QString();
    words << line.mid(at);
    return words;
}

Page& pageOf(const QString& word)
{
    return (*pages)[std::size_t(qAbs(word.toInt()) % kPages)];
}

void runStep(const QString& line)
{
    const QStringList w = wordsOf(line, 2);
    const QString& op = w[0];
    Page& page = pageOf(w[1]);
    if (op == QLatin1String("nav")) {
        page.url = QUrl(w[2]);
        page.keys.expectDocument(page.url);
    } else if (op == QLatin1String("hello")) {
        const QStringList more = wordsOf(w[2], 1);
        const QString value = more[1].isEmpty() ? QStringLiteral("[0]") : more[1];
        const QString reply = page.answerPrompt(QUrl(more[0]), page.keys.pageKey(), value);
        fuzzsupport::require(reply == kRefused || page.context, "a document opens with a context");
    } else if (op == QLatin1String("call")) {
        const QStringList more = wordsOf(w[2], 2);
        page.answerPrompt(QUrl(more[1]), keyFor(page, more[0]), more[2]);
    } else if (op == QLatin1String("prompt")) {
        const QStringList more = wordsOf(w[2], 1);
        page.answerPrompt(QUrl(more[0]), more[1], QString());
    } else if (op == QLatin1String("closing")) {
        page.closing = true;
    } else if (op == QLatin1String("close")) {
        const std::shared_ptr<SxPageContext> closed = page.context;
        page.closeContext();
        if (closed)
            requireNoneHeld(*closed);
    } else if (op == QLatin1String("retire")) {
        page.retired = true;
        page.closeContext();
    } else if (op == QLatin1String("theme")) {
        HostSkin& skin = host->application.skinObject;
        skin.setDarkSkin(!skin.isDarkSkin());
    } else if (op == QLatin1String("events")) {
        QCoreApplication::processEvents();
    } else if (op == QLatin1String("policy")) {
        setPolicy(line.mid(op.size() + 1));
    }
    for (const Page& each : *pages) {
        // A closed document is answered no more: its key ends with it.
        if (!each.context)
            fuzzsupport::require(!each.keys.hasOpenDocument(), "no key without a document");
    }
}

void startPages()
{
    for (int i = 0; i < kPages; ++i) {
        Page& page = (*pages)[std::size_t(i)];
        page = Page();
        page.index = i;
        page.viewId = host->core.allocateViewId();
    }
}

// Every page goes, and with it every function of its documents.
void endPages()
{
    for (Page& page : *pages)
        page.closeContext();
    fuzzsupport::endInput();
    QCoreApplication::processEvents();
    host->core.setFunctionPolicy(std::nullopt);
    host->application.skinObject.setDarkSkin(false);
    fuzzsupport::require(SxPageFunction::liveCount() == 0,
                         "no page function outlives the contexts of its page");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::startApplication();
    host = new fuzzsupport::PageHost;
    pages = new std::array<Page, kPages>;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    startPages();
    const QStringList lines = fuzzsupport::textOf(data, size).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size() && i < kMaxSteps; ++i)
        runStep(lines.at(i));
    endPages();
    return 0;
}
