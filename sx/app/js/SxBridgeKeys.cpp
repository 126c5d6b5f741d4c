#include "SxBridgeKeys.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QLatin1String kKeyPrefix("sx-bridge:");
constexpr int kKeyBytes = 16;

bool isOpaque(const QUrl& origin)
{
    return origin.isEmpty() || !origin.isValid() || origin.scheme().isEmpty();
}

// A blob: URL's document has the origin of the URL inside it.
QUrl originSource(const QUrl& url)
{
    return url.scheme() == QLatin1String("blob") ? QUrl(url.path()) : url;
}

bool isOriginOf(const QUrl& origin, const QUrl& url)
{
    const QUrl source = originSource(url);
    return origin.scheme() == source.scheme() && origin.host() == source.host() &&
           origin.port() == source.port();
}

} // namespace

SxBridgeKeys::SxBridgeKeys()
    : m_pageKey(makeKey())
{}

QString SxBridgeKeys::randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    QRandomGenerator* generator = QRandomGenerator::system();
    for (char& byte : data)
        byte = char(generator->bounded(256));
    return QString::fromLatin1(data.toHex());
}

QString SxBridgeKeys::makeKey()
{
    return kKeyPrefix + randomHex(kKeyBytes);
}

bool SxBridgeKeys::looksLikeKey(const QString& message)
{
    return message.startsWith(kKeyPrefix);
}

QString SxBridgeKeys::withoutKeys(QString text)
{
    if (!text.contains(kKeyPrefix))
        return text;
    static const QRegularExpression key(
        QStringLiteral("%1[0-9a-fA-F]{%2}").arg(kKeyPrefix).arg(kKeyBytes * 2));
    return text.replace(key, kKeyPrefix + QStringLiteral("(key)"));
}

SxBridgeKeys::Kind SxBridgeKeys::classify(const QUrl& origin, const QString& message) const
{
    if (!looksLikeKey(message))
        return Kind::NotBridge;
    if (message == m_pageKey)
        return mayOpen(origin) ? Kind::Open : Kind::Refused;
    if (hasOpenDocument() && message == m_documentKey && origin == m_documentOrigin)
        return Kind::Call;
    return Kind::Refused;
}

void SxBridgeKeys::expectDocument(const QUrl& target)
{
    m_expectingDocument = true;
    m_expectedTarget = target;
}

bool SxBridgeKeys::mayOpen(const QUrl& origin) const
{
    // The document shown while its page navigates can make new documents of its own origin (a
    // javascript: URL): none of them takes the place of the document the navigation brings.
    return m_expectingDocument && !isOpaque(origin) && isOriginOf(origin, m_expectedTarget);
}

QString SxBridgeKeys::openDocument(const QUrl& origin)
{
    // A hello that opens nothing leaves the open document as it is.
    if (!mayOpen(origin))
        return QString();
    m_expectingDocument = false;
    m_documentKey = makeKey();
    m_documentOrigin = origin;
    return m_documentKey;
}

void SxBridgeKeys::closeDocument()
{
    m_documentKey.clear();
    m_documentOrigin = QUrl();
}
