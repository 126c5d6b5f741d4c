#pragma once

#include <QString>
#include <QVariantMap>

namespace tessel {

// The JSON envelope that callback-style functions hand to pages: {"code": 0, "data": ...} on
// success, {"code": 1999, "error_msg": ...} on failure.
constexpr int envelopeSuccessCode = 0;
constexpr int envelopeFailureCode = 1999;

QVariantMap successEnvelope(const QVariantMap& data);
QVariantMap failureEnvelope(const QString& errorMessage);

} // namespace tessel
