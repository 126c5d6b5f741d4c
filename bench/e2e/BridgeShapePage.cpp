/*
 * Puts the scripts chosen at construction into the page's own collection, so they run anew in each
 * document it loads. Their prompts, from either world, end in javaScriptPrompt, which answers
 * without looking at the message.
 */
#include "BridgeShapePage.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

QWebEngineScript documentScript(const QString& source, QWebEngineScript::ScriptWorldId world)
{
    QWebEngineScript script;
    // MainWorld is 0 and ApplicationWorld 1, so a pair is named bench-0 and bench-1.
    script.setName(QStringLiteral("bench-%1").arg(int(world)));
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(world);
    return script;
}

} // namespace

BridgeShapePage::BridgeShapePage(Scripts scripts, QObject* parent)
    : QWebEnginePage(parent)
{
    const QString pageSide = QStringLiteral("window.Extension = {test: function () {}};");
    const QString listener = QStringLiteral("window.addEventListener('x', function () {});");
    const QString prompting = QStringLiteral("JSON.parse(prompt('key', '[0]'));");
    // As sx's bridge: the page side's call is an event to the keeper, which prompts.
    const QString keeper =
        prompting +
        QStringLiteral(
            "window.addEventListener('x', function () { JSON.parse(prompt('key', '[1]')); });");
    // Worlds share the DOM but not globals, so the call crosses as an event; dispatchEvent runs
    // the listener before returning, so test() waits for the prompt's answer.
    const QString callingPageSide = QStringLiteral(
        "window.Extension = {test: function () { window.dispatchEvent(new CustomEvent('x')); }};");
    // The parameter hides QWebEnginePage::scripts(), hence this-> below.
    switch (scripts) {
    case None:
        break;
    case MainWorld:
        this->scripts().insert(documentScript(pageSide, QWebEngineScript::MainWorld));
        break;
    case IsolatedWorld:
        this->scripts().insert(documentScript(listener, QWebEngineScript::ApplicationWorld));
        break;
    case Prompt:
        this->scripts().insert(documentScript(prompting + pageSide, QWebEngineScript::MainWorld));
        break;
    case KeeperAndPageSide:
        this->scripts().insert(documentScript(keeper, QWebEngineScript::ApplicationWorld));
        this->scripts().insert(documentScript(callingPageSide, QWebEngineScript::MainWorld));
        break;
    }
}

// The answer has to be valid JSON: the scripts give it straight to JSON.parse, which throws on
// empty text.
bool BridgeShapePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString* result)
{
    *result = QStringLiteral("{}");
    return true;
}
