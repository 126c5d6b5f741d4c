#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The page that carries the Extension. It shows only the example's own pages from its resources,
// in every frame, so no other site's script ever reaches the bridge.
class ExamplePage final : public QWebEnginePage
{
    Q_OBJECT

public:
    using QWebEnginePage::QWebEnginePage;

    static QUrl startUrl();
    static bool isOwnPage(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
};
