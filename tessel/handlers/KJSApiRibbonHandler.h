#pragma once

#include <QObject>
#include <QString>

namespace tessel {

// Closes the ribbon tab of a page's app in the current main window.
class KJSApiRibbonHandler : public QObject
{
    Q_OBJECT

public:
    static KJSApiRibbonHandler* instance();

    // Sets the "activate" property of the tab command "CT_app_<appName>" to false; answers
    // whether the window has that command.
    bool closeRibbon(const QString& appName);

private:
    KJSApiRibbonHandler();
    ~KJSApiRibbonHandler() override;
};

} // namespace tessel
