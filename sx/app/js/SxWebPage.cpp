#include "SxWebPage.h"

#include "SxJsCore.h"
#include "SxPageContext.h"

#include "host/HostBrowsersGroup.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

Q_LOGGING_CATEGORY(lcSxPage, "sx.page", QtWarningMsg)

namespace {

const QString kRefused = QStringLiteral("[1,0,null,0,0]");

QString randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator* generator = QRandomGenerator::system();
    for (char& byte : data)
        byte = char(generator->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString bridgeSource()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/sx/bridge.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return source;
}

// Catches the first navigation of a window a page asked for and hands its URL on.
class PopupCatcher final : public QWebEnginePage
{
public:
    PopupCatcher(QWebEngineProfile* profile, std::function<void(const QUrl&)> handler)
        : QWebEnginePage(profile)
        , m_handler(std::move(handler))
    {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (m_handler)
            m_handler(url);
        m_handler = nullptr;
        deleteLater();
        return false;
    }

private:
    std::function<void(const QUrl&)> m_handler;
};

} // namespace

SxWebPage::SxWebPage(SxJsCore* core, HostBrowsersGroup* group, QObject* parent)
    : QWebEnginePage(parent)
    , m_core(core)
    , m_group(group)
    , m_viewId(core ? core->allocateViewId() : 0)
{
    if (m_group)
        m_group->AddRef();
    connect(this, &QWebEnginePage::renderProcessTerminated, this, [this] { closeContext(); });
    if (m_group && m_core)
        injectBridge();
}

SxWebPage::~SxWebPage()
{
    closeContext();
    if (m_group) {
        m_group->Release();
        // A browser widget's group lives on in the registry only: it has nothing to serve.
        if (m_core)
            m_core->extensions().forgetUnusedGroups();
    }
}

void SxWebPage::injectBridge()
{
    m_secret = QStringLiteral("sx-bridge:") + randomHex(16);
    m_deliverName = QStringLiteral("__sx") + randomHex(8);
    QString source = bridgeSource();
    source.replace(QLatin1String("@SECRET@"), m_secret);
    source.replace(QLatin1String("@DELIVER@"), m_deliverName);
    QWebEngineScript script;
    script.setName(QStringLiteral("sx-bridge"));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts().insert(script);
}

void SxWebPage::closeContext()
{
    if (std::shared_ptr<SxPageContext> context = std::move(m_context))
        context->close();
}

void SxWebPage::retire()
{
    m_retired = true;
    closeContext();
    if (m_requestDepth == 0)
        deleteLater();
}

bool SxWebPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                 const QString& defaultValue, QString* result)
{
    if (m_secret.isEmpty() || message != m_secret)
        return QWebEnginePage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
    *result = answerRequest(defaultValue);
    return true;
}

QString SxWebPage::answerRequest(const QString& request)
{
    if (request.size() > kMaxRequestLength || m_retired)
        return kRefused;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(request.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return kRefused;
    const QJsonArray parts = document.array();
    const int operation = parts.at(0).toInt(-1);
    if (operation == 0 && parts.size() == 1)
        return hello();
    std::shared_ptr<SxPageContext> context = m_context;
    if (operation != 1 || !context)
        return kRefused;
    // The page's owner may retire it while native code runs (a page closing its own dialog).
    QPointer<SxWebPage> self(this);
    ++m_requestDepth;
    const QString answer = context->call(parts);
    if (!self)
        return answer;
    --m_requestDepth;
    if (m_retired && m_requestDepth == 0)
        deleteLater();
    return answer;
}

QString SxWebPage::hello()
{
    closeContext();
    QPointer<SxWebPage> self(this);
    auto runner = [self](const QString& script) {
        if (self)
            self->runJavaScript(script);
    };
    m_context = m_core->createContext(m_viewId, m_group, url(), m_deliverName, runner);
    qCDebug(lcSxPage) << "page" << m_viewId << "document" << m_context->id().second << url();
    return QString::fromUtf8(QJsonDocument(m_context->describe()).toJson(QJsonDocument::Compact));
}

void SxWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level,
                                         const QString& message, int lineNumber,
                                         const QString& sourceId)
{
    qCDebug(lcSxPage).noquote() << "console" << int(level) << sourceId << lineNumber << message;
}

QWebEnginePage* SxWebPage::createWindow(WebWindowType)
{
    if (!popupHandler)
        return nullptr;
    return new PopupCatcher(profile(), popupHandler);
}
