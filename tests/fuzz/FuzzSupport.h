#pragma once

// What every fuzz target shares: the application object Qt needs, the text of an input, and
// the end of an input's run.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzzsupport {

// Creates the process's QApplication on the offscreen platform, once.
void startApplication();

// The input read as UTF-8, as a page's or a file's text reaches Qt.
QString textOf(const std::uint8_t* data, std::size_t size);

// Closes the windows an input opened and runs the deletions it deferred, so that one input's
// objects never meet the next input.
void endInput();

// Aborts, so libFuzzer keeps the input, when `holds` is false.
void require(bool holds, const char* what);

} // namespace fuzzsupport
