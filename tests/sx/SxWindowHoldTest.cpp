// A main window whose painting is held back while a pane's first page loads: no paint until the
// hold ends, never the window's first paint, never longer than the hold's limit.

#include "browser/SxWindowHold.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs the event loop in steps of at most 10 ms until `done` holds or the time is up, and returns
// whether it held.
bool processUntil(const std::function<bool()>& done, int timeoutMs = 2000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        // Outside an event loop deleteLater() waits for these.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Asked once more, so a condition met during the last pass still counts when the time has run
    // out.
    return done();
}

// A shown window that counts its paints.
class CountingWindow final : public QWidget
{
public:
    CountingWindow()
    {
        resize(300, 400);
        show();
        // A hold is refused before the window is on screen, so construction waits for the first
        // paint. A timeout is not reported here; the tests notice it through their own assertions.
        processUntil([this] { return testAttribute(Qt::WA_Mapped) && paints > 0; });
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(SxWindowHold, HoldsPaintingUntilReleased)
{
    CountingWindow window;
    ASSERT_TRUE(window.testAttribute(Qt::WA_Mapped));
    QPointer<SxWindowHold> hold = SxWindowHold::hold(&window);
    ASSERT_TRUE(hold);
    EXPECT_EQ(SxWindowHold::hold(&window), nullptr) << "a held window is held once";

    const int before = window.paints;
    window.update();
    // Gives the paint requested by update() its chance to arrive, without which an unchanged count
    // would prove nothing.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(window.paints, before) << "the window painted while held";

    hold->release();
    EXPECT_TRUE(processUntil([&] { return window.paints > before; }))
        << "no paint after the release";
    // The hold destroys itself after the release, and the QPointer turns null when it does.
    EXPECT_TRUE(processUntil([&] { return hold.isNull(); }));
}

TEST(SxWindowHold, EndsByItselfAfterItsLimit)
{
    CountingWindow window;
    QPointer<SxWindowHold> hold = SxWindowHold::hold(&window);
    ASSERT_TRUE(hold);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(processUntil([&] { return window.updatesEnabled(); }));
    // The clock starts a little after the hold does, so it may read slightly less than the limit;
    // 10 ms are allowed for that.
    EXPECT_GE(clock.elapsed(), SxWindowHold::kLongestMs - 10);
    EXPECT_TRUE(processUntil([&] { return hold.isNull(); }));
}

TEST(SxWindowHold, NeverHoldsAWindowThatIsNotOnScreenYet)
{
    QWidget hidden;
    EXPECT_EQ(SxWindowHold::hold(&hidden), nullptr);
    EXPECT_TRUE(hidden.updatesEnabled());
    EXPECT_EQ(SxWindowHold::hold(nullptr), nullptr);
}

TEST(SxWindowHold, GoesWithItsWindow)
{
    auto window = std::make_unique<CountingWindow>();
    QPointer<SxWindowHold> hold = SxWindowHold::hold(window.get());
    ASSERT_TRUE(hold);
    window.reset();
    // No events are processed in between, so the hold must go during the window's own destruction.
    EXPECT_TRUE(hold.isNull());
}

} // namespace
