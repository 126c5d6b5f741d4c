#pragma once

#include "host/base/HostFormulaEngine.h"

#include <QString>

namespace tessel {

// Array texts stop growing once they reach this many UTF-16 units.
constexpr int kArrayTextLimit = 50;

// The JSON text {"calculateResult": ok, "calculateValue": text} of a formula evaluated by the
// host's formula engine in the current sheet and cell; "#VALUE" when no text came out.
QString calculateFormula(const QString& formula);

// Evaluates through the host; writes `text` only when a result text is produced. Throws
// KFormulaReleaseError when the host fails to release the result token.
bool evaluateFormula(const QString& formula, QString& text);

// The text of one result value (or of none) replaces `text` when the host produces one.
void tokenToText(HostFormulaEngine& engine, const HostFormulaEngine::Token* token, QString& text);

// Appends the text of a matrix or grid token to `text`.
void arrayToText(HostFormulaEngine& engine, const HostFormulaEngine::Token& token, QString& text);

} // namespace tessel
