#pragma once

#include "js/SxWebPage.h"

// sx's page with one more prompt it answers: "raw" gets a fixed answer of the bridge's shape
// without parsing or dispatch, the transport's own cost.
class BenchPage final : public SxWebPage
{
    Q_OBJECT

public:
    using SxWebPage::SxWebPage;

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;
};
