// showDialog, hideDialog and reshowDialog as pages call them, and the handler's list of dialogs.

#include "WebDialogTestSupport.h"

#include "host/ui/HostFrameAction.h"
#include "webdialog/KJSTitleBar.h"

#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <climits>

namespace {

using fakehost::FakeHost;
using tessel::KJSWebDialog;

// Calls showDialog, hideDialog and reshowDialog by name through the fake host's page and checks
// the dialogs the handler then holds. The table-driven ShowDialogEntry covers the input checks and
// the resulting size and title, DialogHandler covers ownership, hiding, reshowing, closing and the
// bound, and DialogModality reuses its helpers for input blocking. Hiding acts on the active
// window, so a test activates a dialog before it calls hideDialog. Closing only schedules the
// deletion of a dialog, so tests flush deferred deletes before they look at what is left.
struct ShowCase
{
    const char* name;
    int width;
    int height;
    QString title;
    double scale;
    // Also the boolean that showDialog returns to the page. When it is false, the two expectations
    // below are not looked at.
    bool shown;
    // Expected size after scaling, so it may exceed the unscaled maximum of 700 by 600.
    QSize size;
    QString shownTitle;
};

void PrintTo(const ShowCase& value, std::ostream* out)
{
    *out << value.name;
}

// These strings have to be defined above showCases, which copies them: globals of one file are
// initialised in the order of their definition.
const QString twentyChars = QStringLiteral("abcdefghijklmnopqrst");
const QString megabyte(1 << 20, QChar(u'x'));
// The explicit length of 5 keeps the NUL and the text behind it; without it the conversion would
// stop at "ab".
const QString withNul = QString::fromUtf16(u"ab\0cd", 5);
const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
// The emoji takes two UTF-16 units, here at index 14 and 15. A plain cut at 15 would keep half of
// the pair, so 14 units are expected.
const QString pairAtTheCut = QString(14, QChar(u'a')) + emoji;
// Here the pair sits at index 13 and 14 and fits within 15 units; only the "z" goes.
const QString pairBeforeTheCut = QString(13, QChar(u'a')) + emoji + QStringLiteral("z");

// clang-format off
const ShowCase showCases[] = {
    {"SmallIsRaisedToTheMinimum", 100, 100, "Title", 1.0, true, {420, 206}, "Title"},
    {"LargeIsCutToTheMaximum", 1000, 1000, "Title", 1.0, true, {700, 600}, "Title"},
    {"ScaledAfterClamping", 500, 300, "Title", 1.5, true, {750, 450}, "Title"},
    {"MinimumScaled", 1, 1, "Title", 1.5, true, {630, 309}, "Title"},
    {"IntMaxIsTheMaximum", INT_MAX, INT_MAX, "Title", 1.0, true, {700, 600}, "Title"},
    {"IntMinWidthShowsNothing", INT_MIN, 300, "Title", 1.0, false, {}, {}},
    {"IntMinHeightShowsNothing", 500, INT_MIN, "Title", 1.0, false, {}, {}},
    {"ZeroWidthShowsNothing", 0, 300, "Title", 1.0, false, {}, {}},
    {"ZeroHeightShowsNothing", 500, 0, "Title", 1.0, false, {}, {}},
    {"EmptyTitleShowsNothing", 500, 300, "", 1.0, false, {}, {}},
    {"WhitespaceTitleIsATitle", 500, 300, "   ", 1.0, true, {500, 300}, "   "},
    {"TitleCutAtFifteen", 500, 300, twentyChars, 1.0, true, {500, 300}, twentyChars.left(15)},
    {"MegabyteTitleCutAtFifteen", 500, 300, megabyte, 1.0, true, {500, 300}, megabyte.left(15)},
    {"TitleEndsAtANul", 500, 300, withNul, 1.0, true, {500, 300}, "ab"},
    {"PairAtTheCutIsDroppedWhole", 500, 300, pairAtTheCut, 1.0, true, {500, 300}, pairAtTheCut.left(14)},
    {"PairBeforeTheCutStays", 500, 300, pairBeforeTheCut, 1.0, true, {500, 300}, pairBeforeTheCut.left(15)},
};
// clang-format on

class ShowDialogEntry : public WebDialogFixture, public ::testing::WithParamInterface<ShowCase>
{};

// Clamping comes before scaling: 500 by 300 at 1.5 becomes 750 by 450 and is not cut back to 700,
// and 1 by 1 is first raised to 420 by 206 and then becomes 630 by 309. Zero and INT_MIN are
// refused, not raised to the minimum.
TEST_P(ShowDialogEntry, ChecksClampsCutsAndScales)
{
    const ShowCase& c = GetParam();
    HostStyle::setScaleFactor(c.scale);
    const fakehost::CallResult result = host.page().call(
        QStringLiteral("showDialog"),
        {FakeHost::str(QStringLiteral("https://example.test/")), FakeHost::str(c.title),
         FakeHost::num(c.width), FakeHost::num(c.height), FakeHost::flag(false)});
    // A refused size or title is still a successful call that returns false; only a wrong number
    // of arguments gives a non-zero status.
    EXPECT_EQ(result.status, 0);
    ASSERT_TRUE(result.isBool());
    EXPECT_EQ(result.boolean(), c.shown);
    const QList<KJSWebDialog*> dialogs = dialogHandler()->dialogs();
    // Fatal on a mismatch, because front() below needs a list that is not empty.
    ASSERT_EQ(dialogs.size(), c.shown ? 1 : 0);
    if (!c.shown)
        return;
    KJSWebDialog* dialog = dialogs.front();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->size(), c.size);
    EXPECT_EQ(dialog->title(), c.shownTitle);
    EXPECT_EQ(dialog->titleBar()->title(), c.shownTitle);
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
    dialog->onClose();
    // No event loop runs in the test, so the deletion scheduled by the close has to be run by
    // hand.
    flushDeferredDeletes();
}

INSTANTIATE_TEST_SUITE_P(Inputs, ShowDialogEntry, ::testing::ValuesIn(showCases),
                         [](const ::testing::TestParamInfo<ShowCase>& param) {
                             return std::string(param.param.name);
                         });

class DialogHandler : public WebDialogFixture
{
protected:
    // Opens a dialog through the page call and finds it again by its title. Titles must therefore
    // differ within a test and stay within 15 units, since a cut title would not match. If none
    // matches, the test is marked as failed and null comes back.
    KJSWebDialog* show(const QString& title, bool modal = false)
    {
        const fakehost::CallResult result = host.page().call(
            QStringLiteral("showDialog"),
            {FakeHost::str(QStringLiteral("https://example.test/") + title), FakeHost::str(title),
             FakeHost::num(500), FakeHost::num(300), FakeHost::flag(modal)});
        EXPECT_TRUE(result.boolean());
        const QList<KJSWebDialog*> dialogs = dialogHandler()->dialogs();
        for (KJSWebDialog* dialog : dialogs) {
            if (dialog->title() == title)
                return dialog;
        }
        ADD_FAILURE() << "no dialog titled " << title.toStdString();
        return nullptr;
    }

    // Makes a window the active one, which is what hideDialog goes by. The assertion inside ends
    // only this helper, not the test that called it.
    static void activate(QWidget* window)
    {
        QApplication::setActiveWindow(window);
        ASSERT_EQ(QApplication::activeWindow(), window);
    }

    void callWithoutArguments(const char* name)
    {
        EXPECT_EQ(host.page().call(QString::fromLatin1(name)).status, 0);
    }
};

TEST_F(DialogHandler, WrongArgumentCountIsRefusedAndExtraArgumentsOfTheOthersIgnored)
{
    const fakehost::CallResult four =
        host.page().call(QStringLiteral("showDialog"),
                         {FakeHost::str(QStringLiteral("u")), FakeHost::str(QStringLiteral("t")),
                          FakeHost::num(500), FakeHost::num(300)});
    // Four arguments lack the modal flag: the call itself fails and no dialog appears.
    EXPECT_EQ(four.status, 1);
    EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
    // hideDialog and reshowDialog take no arguments and do not look at any.
    EXPECT_EQ(host.page().call(QStringLiteral("hideDialog"), {FakeHost::num(1)}).status, 0);
    EXPECT_EQ(host.page().call(QStringLiteral("reshowDialog"), {FakeHost::num(1)}).status, 0);
}

TEST_F(DialogHandler, UrlsAreTakenAsGivenUpToANul)
{
    // Just over a million characters; unlike the title, the URL is not cut to a length.
    const QString veryLong = QStringLiteral("https://example.test/") + QString(1 << 20, QChar('p'));
    const QStringList given{QStringLiteral("not a url"), veryLong,
                            QString::fromUtf16(u"https://a.test/\0tail", 20), QString()};
    const QStringList loaded{QStringLiteral("not a url"), veryLong,
                             QStringLiteral("https://a.test/"), QString()};
    for (int i = 0; i < given.size(); ++i) {
        const fakehost::CallResult result =
            host.page().call(QStringLiteral("showDialog"),
                             {FakeHost::str(given[i]), FakeHost::str(QStringLiteral("T")),
                              FakeHost::num(500), FakeHost::num(300), FakeHost::flag(false)});
        EXPECT_TRUE(result.boolean());
        ASSERT_EQ(dialogHandler()->dialogs().size(), 1);
        KJSWebDialog* dialog = dialogHandler()->dialogs().front();
        EXPECT_EQ(dialog->url(), loaded[i]);
        EXPECT_EQ(dialog->currentPage(),
                  loaded[i].isEmpty() ? KJSWebDialog::Page::Error : KJSWebDialog::Page::Loading);
        // Each turn closes its dialog, so that the next one again finds exactly one in the list.
        dialog->onClose();
        flushDeferredDeletes();
    }
    // An empty URL has nothing to load: no browser for it, the failure page instead.
    ASSERT_EQ(backend.loadLog().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(backend.loadLog()[i].second, loaded[i]);
    EXPECT_EQ(backend.createdCount(), 3);
}

TEST_F(DialogHandler, DialogsBelongToTheCurrentMainWindowOrToNobody)
{
    KJSWebDialog* alone = show(QStringLiteral("Alone"));
    // Opened before there is a main window, so it has no parent; the second dialog is opened after
    // and gets one.
    EXPECT_EQ(alone->parentWidget(), nullptr);
    makeMainWindow();
    KJSWebDialog* owned = show(QStringLiteral("Owned"));
    EXPECT_EQ(owned->parentWidget(), mainWindow.get());
    alone->onClose();
    owned->onClose();
    flushDeferredDeletes();
}

TEST_F(DialogHandler, TwoDialogsAreIndependentAndClosingOneKeepsTheOther)
{
    KJSWebDialog* first = show(QStringLiteral("First"));
    // Held by a QPointer so that the check after closing the first dialog can tell whether this
    // one still exists.
    QPointer<KJSWebDialog> second = show(QStringLiteral("Second"));
    ASSERT_EQ(dialogHandler()->dialogs().size(), 2);
    EXPECT_NE(first->browserWidget(), second->browserWidget());

    // The first one's close button.
    tessel::KJSTitleBar* bar = first->titleBar();
    const QPoint onButton = bar->closeAction()->geometry().center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, onButton);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, onButton);
    flushDeferredDeletes();
    EXPECT_EQ(dialogHandler()->dialogs(), QList<KJSWebDialog*>{second.data()});
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->isVisible());
    second->onClose();
    flushDeferredDeletes();
}

TEST_F(DialogHandler, HideTheActiveDialogThenReshowItAsItWas)
{
    makeMainWindow();
    KJSWebDialog* dialog = show(QStringLiteral("Page"));
    // Brings the dialog to the browser page first, so that the reshow can be seen to return to it
    // and not to the loading page.
    backend.lastView()->finishLoad();
    tessel::KJSApiBrowserWidget* browser = dialog->browserWidget();
    activate(dialog);
    callWithoutArguments("hideDialog");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialogHandler()->hiddenDialog(), dialog);
    EXPECT_EQ(dialogHandler()->dialogs().size(), 1);

    callWithoutArguments("reshowDialog");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->browserWidget(), browser);
    EXPECT_EQ(dialog->currentPage(), KJSWebDialog::Page::Browser);
    // Still the single load of the first show: the reshow uses the same browser and does not load
    // the page again.
    EXPECT_EQ(backend.loadLog().size(), 1u);
    // Reshowing does not clear the handler's note of the hidden dialog.
    EXPECT_EQ(dialogHandler()->hiddenDialog(), dialog);
    dialog->onClose();
    flushDeferredDeletes();
}

TEST_F(DialogHandler, HideWhileTheMainWindowIsActiveDoesNothing)
{
    HostMainWindow* window = makeMainWindow();
    KJSWebDialog* earlier = show(QStringLiteral("Earlier"));
    activate(earlier);
    callWithoutArguments("hideDialog");
    ASSERT_FALSE(earlier->isVisible());

    KJSWebDialog* other = show(QStringLiteral("Other"));
    activate(window);
    // The active window is the main window, not a dialog. The call must neither hide it nor fall
    // back to the other dialog, and the dialog hidden earlier stays the one to reshow.
    callWithoutArguments("hideDialog");
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(dialogHandler()->hiddenDialog(), earlier);
    callWithoutArguments("reshowDialog");
    EXPECT_TRUE(earlier->isVisible());
    earlier->onClose();
    other->onClose();
    flushDeferredDeletes();
}

TEST_F(DialogHandler, ReshowWithNothingHiddenOrAfterTheHiddenOneClosedDoesNothing)
{
    // The first two calls run while there is no dialog at all and must still succeed.
    callWithoutArguments("reshowDialog");
    callWithoutArguments("hideDialog");
    KJSWebDialog* dialog = show(QStringLiteral("Gone"));
    activate(dialog);
    callWithoutArguments("hideDialog");
    dialog->onClose();
    flushDeferredDeletes();
    EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
    EXPECT_EQ(dialogHandler()->hiddenDialog(), nullptr);
    callWithoutArguments("reshowDialog");
    // The dialog is deleted by now, so its pointer is only compared with the list and not
    // followed.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                !QApplication::topLevelWidgets().contains(dialog));
}

TEST_F(DialogHandler, PageClosingItsBrowserClosesAndForgetsTheDialog)
{
    QPointer<KJSWebDialog> dialog = show(QStringLiteral("Self"));
    backend.lastView()->finishLoad();
    activate(dialog);
    callWithoutArguments("hideDialog");
    // The dialog is hidden at this point; a page that closes its browser must end it all the same.
    backend.lastView()->closeBrowser();
    flushDeferredDeletes();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(dialogHandler()->dialogs().isEmpty());
}

TEST_F(DialogHandler, APageCallingInALoopOpensAtMostTheBoundOfDialogs)
{
    const int bound = tessel::KJSApiWebDialogHandler::maxOpenDialogs;
    // Used in place of show(), which treats a refusal as a failure; here refusals are expected.
    const auto call = [this](const QString& title) {
        const fakehost::CallResult result = host.page().call(
            QStringLiteral("showDialog"),
            {FakeHost::str(QStringLiteral("https://example.test/")), FakeHost::str(title),
             FakeHost::num(500), FakeHost::num(300), FakeHost::flag(false)});
        EXPECT_TRUE(result.isBool());
        return result.isBool() && result.boolean();
    };
    int shown = 0;
    // Five calls more than the bound: the first ones up to the bound return true and the last five
    // return false, without creating a browser.
    for (int i = 0; i < bound + 5; ++i)
        shown += call(QString::number(i)) ? 1 : 0;
    EXPECT_EQ(shown, bound);
    EXPECT_EQ(dialogHandler()->dialogs().size(), bound);
    EXPECT_EQ(backend.createdCount(), bound);

    // A hidden dialog still counts; a closed one makes room for the next.
    KJSWebDialog* first = dialogHandler()->dialogs().front();
    activate(first);
    callWithoutArguments("hideDialog");
    ASSERT_FALSE(first->isVisible());
    EXPECT_FALSE(call(QStringLiteral("Hidden")));
    first->onClose();
    flushDeferredDeletes();
    EXPECT_TRUE(call(QStringLiteral("Room")));
    EXPECT_EQ(dialogHandler()->dialogs().size(), bound);
    for (KJSWebDialog* dialog : dialogHandler()->dialogs())
        dialog->onClose();
    flushDeferredDeletes();
}

class DialogModality : public DialogHandler, public ::testing::WithParamInterface<bool>
{};

TEST_P(DialogModality, ModalDialogBlocksInputToTheMainWindow)
{
    const bool modal = GetParam();
    HostMainWindow* window = makeMainWindow();
    auto* button = new QPushButton(QStringLiteral("Sheet"), window);
    window->setCentralWidget(button);
    // Settles the window's layout, so that the button has its final place before its centre is
    // mapped to window coordinates.
    QCoreApplication::sendPostedEvents();
    window->layout()->activate();
    ASSERT_TRUE(button->isVisible());
    QSignalSpy clicks(button, &QPushButton::clicked);
    KJSWebDialog* dialog = show(QStringLiteral("Modal"), modal);
    EXPECT_EQ(dialog->windowModality(), modal ? Qt::WindowModal : Qt::NonModal);

    const QPoint at = button->mapTo(window, button->rect().center());
    // The click goes to the native window handle and not to the button, so that it passes through
    // the window-level check for modal blocking. An event sent directly to the widget would go
    // round that check.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(clicks.count(), modal ? 0 : 1);

    dialog->onClose();
    flushDeferredDeletes();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    // The second click always arrives. The modal case goes from 0 to 1 and the modeless one from 1
    // to 2.
    EXPECT_EQ(clicks.count(), modal ? 1 : 2);
}

INSTANTIATE_TEST_SUITE_P(Modal, DialogModality, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Modal" : "Modeless");
                         });

} // namespace
