#pragma once

class QHBoxLayout;
class QLabel;
class QWidget;

namespace tessel {
namespace statuspage {

// The building blocks of the status pages' centred columns; lengths are device-independent.
// `length` scaled for the screen and truncated toward zero.
int scaled(double length);
// A row without margins or spacing whose content is centred.
QHBoxLayout* centredRow();
// A label named `objectName` with centred text and the scaled fixed `height`.
QLabel* centredLabel(QWidget* parent, const char* objectName, int height);

} // namespace statuspage
} // namespace tessel
