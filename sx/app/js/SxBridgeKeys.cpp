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
        return m_expectingDocument && !isOpaque(origin) ? Kind::Open : Kind::Refused;
    if (hasOpenDocument() && message == m_documentKey && origin == m_documentOrigin)
        return Kind::Call;
    return Kind::Refused;
}

QString SxBridgeKeys::openDocument(const QUrl& origin)
{
    // A hello that opens nothing leaves the open document as it is.
    if (!m_expectingDocument || isOpaque(origin))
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
