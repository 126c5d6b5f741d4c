#pragma once

#include <QWebEnginePage>

// A plain page with document-creation scripts of the bridge's shape, answering every prompt at
// once as a host that only opens the document would: what the shape alone costs a page, without
// sx or the add-in behind it.
class BridgeShapePage final : public QWebEnginePage
{
    Q_OBJECT

public:
    enum Scripts
    {
        None,
        MainWorld,         // one script in the page's world
        IsolatedWorld,     // one in an isolated world
        Prompt,            // a synchronous prompt in the page's world
        KeeperAndPageSide, // an isolated-world script that prompts at creation and for each call
                           // of a page-world one
    };

    explicit BridgeShapePage(Scripts scripts, QObject* parent = nullptr);

protected:
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message,
                          const QString& defaultValue, QString* result) override;
};
