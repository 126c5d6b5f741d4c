#pragma once

#include <QString>
#include <QStringList>

class QProcessEnvironment;

// Picks how Qt Quick draws the web views. Each view is a Qt Quick widget: with Qt Quick's OpenGL
// renderer its top-level window is composed by OpenGL at every update, over the whole window.
// Where Chromium has no GPU, that OpenGL is usually a software one, and composing a main window
// costs 10-20 ms an update, enough to hold a new pane's load back by tens of milliseconds. Qt
// Quick's software renderer paints only what changed, into the window's own backing store.
class SxSceneGraph final
{
public:
    // The backend for a process started with `arguments` in `environment`: "software" when
    // Chromium is told to run without a GPU (--disable-gpu in QTWEBENGINE_CHROMIUM_FLAGS or on
    // the command line) and the environment picks no Qt Quick backend of its own; else empty,
    // Qt's default.
    static QString backendFor(const QStringList& arguments, const QProcessEnvironment& environment);
    // Applies backendFor() to this process; before the first web view exists.
    static void choose(const QStringList& arguments);
};
