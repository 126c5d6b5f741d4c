/*
 * Checks the choice of Qt Quick's scene graph backend as a pure function of the command line and
 * the environment, so no window or GPU is needed. Each row gives both inputs and the expected
 * backend, where an empty text means that Qt is left to choose. A disabled GPU asks for software
 * rendering unless a Qt variable is already set, even to nothing.
 */
#include "browser/SxSceneGraph.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

struct SceneGraphCase
{
    const char* name;
    QStringList arguments;
    QStringList environment; // NAME=value
    QString backend;
};

// Starts from an empty environment, so the machine's own variables cannot change a result. Only
// the first "=" splits a pair: "A=--b=c" gives A the value "--b=c".
QProcessEnvironment environmentOf(const QStringList& pairs)
{
    QProcessEnvironment environment;
    for (const QString& pair : pairs)
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return environment;
}

TEST(SxSceneGraph, SoftwareOnlyWhereChromiumHasNoGpuAndQtIsNotToldOtherwise)
{
    const QString software = QStringLiteral("software");
    const SceneGraphCase cases[] = {
        {"nothing said", {}, {}, {}},
        {"gpu flags of other kinds",
         {},
         {"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu-compositing"},
         {}},
        {"flags without a gpu",
         {},
         {"QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox  --disable-gpu"},
         software},
        {"the flag alone", {}, {"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"}, software},
        {"command line", {"sx", "--disable-gpu", "file:///p.html"}, {}, software},
        {"a page named like the flag is no flag", {"sx", "--open-pane=--disable-gpu"}, {}, {}},
        {"the user's backend",
         {},
         {"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu", "QT_QUICK_BACKEND=opengl"},
         {}},
        {"an empty backend is a choice too", {"sx", "--disable-gpu"}, {"QT_QUICK_BACKEND="}, {}},
        {"Qt 5's older variable", {"sx", "--disable-gpu"}, {"QMLSCENE_DEVICE=softwarecontext"}, {}},
    };
    for (const SceneGraphCase& c : cases)
        EXPECT_EQ(SxSceneGraph::backendFor(c.arguments, environmentOf(c.environment)), c.backend)
            << c.name;
}

} // namespace
