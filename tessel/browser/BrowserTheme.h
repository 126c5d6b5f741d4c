#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

namespace tessel {
namespace browsertheme {

// The status widgets' looks: theme look-ups under the widget's theme class name, with "-dark"
// appended in the dark skin, each with a fixed default.
QString themeClassName(const QWidget* widget);
// The class name to look up in the current skin.
QString skinClassName(const QWidget* widget);
QColor backgroundColor(const QWidget* widget);
QColor textColor(const QWidget* widget);
QFont textFont(const QWidget* widget);
// Fills the widget's whole rectangle with its background colour.
void paintBackground(QWidget* widget);
// Gives a label the widget's text colour (all colour groups) and text font.
void styleLabel(const QWidget* widget, QWidget* label);

} // namespace browsertheme
} // namespace tessel
