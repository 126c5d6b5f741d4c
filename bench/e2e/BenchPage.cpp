/*
 * Answers the prompt "raw" with a constant and hands any other prompt to SxWebPage, returning what
 * that returns.
 */
#include "BenchPage.h"

bool BenchPage::javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                                 const QString& defaultValue, QString* result)
{
    if (message == QLatin1String("raw")) {
        *result = QStringLiteral("[0,1,\"OK\",0,0]");
        return true;
    }
    return SxWebPage::javaScriptPrompt(securityOrigin, message, defaultValue, result);
}
