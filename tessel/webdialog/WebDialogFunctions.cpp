/*
 * Checks and limits a page's dialog request before the handler opens it; hiding and reshowing pass
 * straight through.
 */
#include "WebDialogFunctions.h"

#include "KJSApiWebDialogHandler.h"

#include "core/UiHelpers.h"

#include <QtGlobal>

namespace tessel {

namespace {
constexpr int maxTitleLength = 15;
constexpr int minWidth = 420;
constexpr int maxWidth = 700;
constexpr int minHeight = 206;
constexpr int maxHeight = 600;

QString untilNul(const QString& text)
{
    // Text after the first NUL is dropped: "a", NUL, "b" gives "a".
    const int nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

int clampLength(int length, int lowest, int highest)
{
    return qMin(qMax(length, lowest), highest);
}
} // namespace

bool showDialog(QString url, QString title, int width, int height, bool modal)
{
    // Zero and negative sizes are refused, while small positive ones are raised to the minimum.
    if (width <= 0 || height <= 0 || title.isEmpty())
        return false;
    title = cutTitle(title, maxTitleLength);
    const double s = scaleForDpi(1.0);
    // Limited first, then scaled: a width of 1000 at scale 1.5 becomes 700, then 1050 device
    // pixels.
    const int dialogWidth = int(s * clampLength(width, minWidth, maxWidth));
    const int dialogHeight = int(s * clampLength(height, minHeight, maxHeight));
    return KJSApiWebDialogHandler::instance()->showDialog(untilNul(url), title, dialogWidth,
                                                          dialogHeight, modal) != nullptr;
}

void hideDialog()
{
    KJSApiWebDialogHandler::instance()->hideDialog();
}

void reshowDialog()
{
    KJSApiWebDialogHandler::instance()->reshowDialog();
}

} // namespace tessel
