#pragma once

// The shared harness of the tests that call every Extension function: sx with a profile the
// test writes and functions.html in its task pane, which calls every function at once and then
// walks through the theme subscription, a dialog and a second page as the test switches skins.
// Each concern's tests check their part of what the page reports.

#include "LocalHttpServer.h"
#include "SxProcess.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace e2e {

// The JSON object in a page's text answer.
QJsonObject parsed(const QJsonValue& text);
// The "data" of a callback's envelope; a failure when its "code" is not 0.
QJsonObject data(const QJsonValue& envelopeText);
bool hasDialog(const QStringList& topLevels);
// Asks for the top-level windows until `wanted` answers true or ten seconds passed.
bool eventually(SxProcess& sx, const std::function<bool(const QStringList&)>& wanted);
// The first usage event `name` in sx's usage log, or an empty object.
QJsonObject usageEvent(const SxProcess& sx, const QString& name);
// A page of the sample mini program, as a file URL.
QString samplePageUrl(const QString& page);

} // namespace e2e

// The page's reports as the skin goes dark and back: the first subscription's call, and the
// call of the subscription that replaced it, which opens the dialog.
struct ThemeWalk
{
    QJsonObject first;
    QJsonObject second;
};

// The dialog's reports and the windows seen while its page hides it, shows it again on the next
// skin switch and closes it with window.close() on the one after.
struct DialogWalk
{
    QJsonObject opened;
    QJsonObject loaded;
    bool goneWhileHidden = false;
    bool backWhenReshown = false;
    QJsonObject closing;
    int closeLine = -1;
    bool goneWhenClosed = false;
};

class EveryFunction : public ::testing::Test
{
protected:
    // Starts sx on the page and waits for its report of the direct calls.
    void SetUp() override;
    void TearDown() override;

    // Switches the skin dark and back once the page subscribed to it.
    void walkThroughTheTheme(ThemeWalk* walk);
    // The theme walk, then the dialog's: it ends with the pane's second page (second.html?last).
    void walkThroughTheDialog(DialogWalk* walk);

    LocalHttpServer payments;
    SxProcess sx;
    QString pane;
    QJsonObject direct; // the report of every direct call
};
