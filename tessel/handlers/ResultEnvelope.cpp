#include "ResultEnvelope.h"

namespace tessel {

QVariantMap successEnvelope(const QVariantMap& data)
{
    return {{QStringLiteral("code"), envelopeSuccessCode}, {QStringLiteral("data"), data}};
}

QVariantMap failureEnvelope(const QString& errorMessage)
{
    return {{QStringLiteral("code"), envelopeFailureCode},
            {QStringLiteral("error_msg"), errorMessage}};
}

} // namespace tessel
