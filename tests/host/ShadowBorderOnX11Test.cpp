// The shadow border on a real X server (Xvfb, which runs no compositor): what reaches the screen
// is read back from the root window, not from the widgets, since a see-through window without a
// compositor is black only there.

#include "host/ui/HostCompositor.h"
#include "host/ui/HostShadowBorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>

inline std::ostream& operator<<(std::ostream& out, const QColor& color)
{
    return out << color.name().toStdString();
}

namespace {

const QColor targetColour(0x20, 0xA0, 0x40);
constexpr int shadowWidth = 26;

// Owns the compositor selection of the default screen while it lives, as a compositing manager
// does; a destroyed owner window gives the selection up.
class CompositorSelection
{
public:
    CompositorSelection()
    {
        int screenNumber = 0;
        m_connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screenNumber);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.data()),
            nullptr);
        if (!atom)
            return;
        xcb_set_selection_owner(m_connection, m_window, atom->atom, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            m_connection, xcb_get_selection_owner(m_connection, atom->atom), nullptr);
        m_owned = owner && owner->owner == m_window;
        std::free(owner);
        std::free(atom);
    }
    ~CompositorSelection()
    {
        if (m_window)
            xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
        xcb_disconnect(m_connection);
    }
    CompositorSelection(const CompositorSelection&) = delete;
    CompositorSelection& operator=(const CompositorSelection&) = delete;

    bool owned() const { return m_owned; }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    bool m_owned = false;
};

// A frameless window in one colour that gets its shadow when it is first shown, as the web
// dialog does.
class Target : public QWidget
{
public:
    Target()
        : QWidget(nullptr, Qt::FramelessWindowHint)
    {
        QPalette palette;
        palette.setColor(QPalette::Window, targetColour);
        setPalette(palette);
        setAutoFillBackground(true);
        setGeometry(300, 200, 400, 260);
    }

    QPointer<HostShadowBorder> shadow;

protected:
    void showEvent(QShowEvent* event) override
    {
        if (!shadow)
            shadow = new HostShadowBorder(this, this, false, shadowWidth);
        QWidget::showEvent(event);
    }
};

class ShadowBorderOnX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"))
            << "runs on an X server only";
    }

    // What the X server shows at the global `point`, read from the root window; waits up to five
    // seconds for `wanted` to appear there and answers the last colour seen.
    static QColor screenColourAt(const QPoint& point, const QColor& wanted)
    {
        QColor seen;
        QElapsedTimer clock;
        clock.start();
        do {
            QTest::qWait(50);
            const QImage root = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            seen = root.pixelColor(point);
        } while (seen != wanted && clock.elapsed() < 5000);
        return seen;
    }

    // Points just inside each edge of the target and at its centre.
    static std::vector<QPoint> insideTarget(const QWidget& target)
    {
        const QRect r = target.geometry();
        return {r.center(), r.topLeft() + QPoint(2, 2), r.bottomRight() - QPoint(2, 2),
                QPoint(r.center().x(), r.top() + 1), QPoint(r.left() + 1, r.center().y())};
    }

    void expectTargetOnScreen(const Target& target)
    {
        for (const QPoint& point : insideTarget(target))
            EXPECT_EQ(screenColourAt(point, targetColour), targetColour)
                << "at " << point.x() << ", " << point.y();
    }
};

TEST_F(ShadowBorderOnX11, ACompositorRunsOnlyWhileItsSelectionHasAnOwner)
{
    EXPECT_FALSE(HostCompositor::isRunning()) << "Xvfb runs no compositor";
    {
        CompositorSelection selection;
        ASSERT_TRUE(selection.owned());
        EXPECT_TRUE(HostCompositor::isRunning());
    }
    EXPECT_FALSE(HostCompositor::isRunning());
}

TEST_F(ShadowBorderOnX11, WithoutACompositorThereIsNoShadowAndTheWindowShows)
{
    Target target;
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    ASSERT_TRUE(target.shadow);
    EXPECT_FALSE(target.shadow->isVisible());
    expectTargetOnScreen(target);
}

TEST_F(ShadowBorderOnX11, WithACompositorTheShadowCoversOnlyTheRingAroundTheWindow)
{
    CompositorSelection selection;
    ASSERT_TRUE(selection.owned());
    Target target;
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    ASSERT_TRUE(target.shadow);
    ASSERT_TRUE(target.shadow->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(target.shadow));
    EXPECT_EQ(target.shadow->geometry(), target.frameGeometry().adjusted(-shadowWidth, -shadowWidth,
                                                                         shadowWidth, shadowWidth));
    expectTargetOnScreen(target);
}

} // namespace
