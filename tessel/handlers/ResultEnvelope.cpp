/*
 * Builds the two maps that become a callback's JSON answer; making a failure also logs its
 * message, so callers need not log it again.
 */
#include "ResultEnvelope.h"

#include "core/AddinLog.h"

namespace tessel {

QVariantMap successEnvelope(const QVariantMap& data)
{
    return {{QStringLiteral("code"), envelopeSuccessCode}, {QStringLiteral("data"), data}};
}

QVariantMap failureEnvelope(const QString& errorMessage)
{
    qCWarning(lcHostServices).noquote() << "a page's callback gets a failure:" << errorMessage;
    return {{QStringLiteral("code"), envelopeFailureCode},
            {QStringLiteral("error_msg"), errorMessage}};
}

} // namespace tessel
