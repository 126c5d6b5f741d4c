/*
 * Exercises the small interface helpers: scaling lengths by the host's factor, loading embedded
 * pictures at the scaled size, and telling whether the dark skin is active. The cases set the
 * factor or skin through the host's own classes and, where a helper needs an application, keep a
 * fake host alive around the call. The scale factor is shared by the whole process, so a common
 * fixture resets it after each test that uses it. The last group checks the embedded pictures
 * directly through Qt's resource system.
 */
#include "FakeHost.h"

#include "core/UiHelpers.h"

#include "host/ui/HostSkin.h"
#include "host/ui/HostStyle.h"

#include <QFile>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using fakehost::FakeHost;

namespace {

// Without the reset, a factor of 1.5 would leak into whichever test runs next. TearDown also runs
// after a failed assertion.
class ScaledTest : public ::testing::Test
{
protected:
    void TearDown() override { HostStyle::setScaleFactor(1.0); }
};

struct ScaleCase
{
    double factor;
    double length;
    // The exact product; wholePixels is what remains once a caller cuts it to int.
    double scaled;
    int wholePixels;
};

void PrintTo(const ScaleCase& c, std::ostream* os)
{
    *os << c.length << " at " << c.factor;
}

// Joins the fixture with WithParamInterface, as TestWithParam would bring in a second Test base.
class ScaleForDpi : public ScaledTest, public ::testing::WithParamInterface<ScaleCase>
{};

TEST_P(ScaleForDpi, ScalesByTheHostFactorAndTruncatesToWholePixels)
{
    const ScaleCase& c = GetParam();
    HostStyle::setScaleFactor(c.factor);
    EXPECT_DOUBLE_EQ(tessel::scaleForDpi(c.length), c.scaled);
    // The helper itself keeps the fraction and the conversion drops it: 30 at 1.25 gives 37.5 and
    // then 37, not a rounded 38.
    EXPECT_EQ(int(tessel::scaleForDpi(c.length)), c.wholePixels);
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaleForDpi,
                         ::testing::Values(ScaleCase{1.0, 80, 80, 80},
                                           ScaleCase{1.25, 80, 100, 100},
                                           ScaleCase{1.25, 30, 37.5, 37},
                                           ScaleCase{1.5, 32, 48, 48},
                                           ScaleCase{1.5, 33, 49.5, 49}));

struct PixmapCase
{
    const char* name;
    int size;
    double factor;
    // The expected width in pixels after scaling, not the requested size.
    int width;
};

void PrintTo(const PixmapCase& c, std::ostream* os)
{
    *os << c.name << " " << c.size << " at " << c.factor;
}

class LoadPixmap : public ScaledTest, public ::testing::WithParamInterface<PixmapCase>
{};

TEST_P(LoadPixmap, GivesTheNamedImageAtTheScaledWidth)
{
    const PixmapCase& c = GetParam();
    // Must exist before the load, since without an application loadPixmap gives a null pixmap.
    FakeHost host;
    HostStyle::setScaleFactor(c.factor);
    const QPixmap pixmap = tessel::loadPixmap(c.name, c.size, c.size, Qt::SmoothTransformation);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.width(), c.width);
    EXPECT_EQ(pixmap.height(), c.width); // the images are square
}

// The 15 at 1.25 case is the one that shows truncation: 18.75 becomes 18. The other products are
// whole, such as 80 at 1.25 giving 100.
INSTANTIATE_TEST_SUITE_P(Factors, LoadPixmap,
                         ::testing::Values(PixmapCase{"widget/loading_light", 32, 1.0, 32},
                                           PixmapCase{"widget/loading_light", 32, 1.25, 40},
                                           PixmapCase{"widget/loading_light", 32, 1.5, 48},
                                           PixmapCase{"widget/load_fail_dark", 80, 1.25, 100},
                                           PixmapCase{"taskpane/miniprogram_light", 15, 1.25, 18},
                                           PixmapCase{"webDialog/close_hover", 16, 1.5, 24}));

// The order matters: the first call uses a valid name before any host exists, so its failure comes
// from the missing application. With the host present, the remaining failures come from the names,
// one unknown and one that steps out of its folder.
TEST(LoadPixmapFailure, AnUnknownNameOrNoApplicationGivesANullPixmap)
{
    EXPECT_TRUE(
        tessel::loadPixmap("widget/loading_light", 32, 32, Qt::SmoothTransformation).isNull());
    FakeHost host;
    EXPECT_TRUE(
        tessel::loadPixmap("widget/no_such_image", 32, 32, Qt::SmoothTransformation).isNull());
    EXPECT_TRUE(
        tessel::loadPixmap("../widget/loading_light", 32, 32, Qt::FastTransformation).isNull());
}

TEST(DarkSkin, FollowsTheHostSkinAndIsLightWithoutOne)
{
    EXPECT_FALSE(tessel::isDarkSkinActive()); // no application
    FakeHost host;
    EXPECT_FALSE(tessel::isDarkSkinActive()); // no skin
    // Declared after host and therefore destroyed before it, which is why the pointer is cleared
    // at the end: the host must not be left pointing to a dead skin.
    HostSkin skin;
    host.application().skinObject = &skin;
    // A skin that has not been told otherwise counts as light.
    EXPECT_FALSE(tessel::isDarkSkinActive());
    skin.setDarkSkin(true);
    EXPECT_TRUE(tessel::isDarkSkinActive());
    skin.setDarkSkin(false);
    EXPECT_FALSE(tessel::isDarkSkinActive());
    host.application().skinObject = nullptr;
}

TEST(PluginVersion, IsTheConstantOne)
{
    // Compares the characters; comparing the pointers would depend on where the literals are
    // stored.
    EXPECT_STREQ(tessel::pluginVersion, "1");
}

struct ResourceCase
{
    const char* path;
    int viewBox;
};

void PrintTo(const ResourceCase& c, std::ostream* os)
{
    *os << c.path;
}

class EmbeddedImage : public ::testing::TestWithParam<ResourceCase>
{};

TEST_P(EmbeddedImage, IsRegisteredAsAValidSvgWithItsViewBox)
{
    const QString path =
        QStringLiteral(":/icons_svg/24x24/Tessel/") + QLatin1String(GetParam().path);
    // Checked separately so that a picture missing from the resources is reported differently from
    // one that is there but does not parse.
    ASSERT_TRUE(QFile::exists(path));
    QSvgRenderer renderer(path);
    ASSERT_TRUE(renderer.isValid());
    // Requires a square viewBox starting at 0,0. Pixel samples taken in viewBox units rely on this
    // size.
    EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, GetParam().viewBox, GetParam().viewBox));
}

INSTANTIATE_TEST_SUITE_P(AllTen, EmbeddedImage,
                         ::testing::Values(ResourceCase{"taskpane/miniprogram_light.svg", 16},
                                           ResourceCase{"taskpane/miniprogram_dark.svg", 16},
                                           ResourceCase{"webDialog/light_close_normal.svg", 16},
                                           ResourceCase{"webDialog/dark_close_normal.svg", 16},
                                           ResourceCase{"webDialog/close_hover.svg", 16},
                                           ResourceCase{"webDialog/close_click.svg", 16},
                                           ResourceCase{"widget/loading_light.svg", 32},
                                           ResourceCase{"widget/loading_dark.svg", 32},
                                           ResourceCase{"widget/load_fail_light.svg", 100},
                                           ResourceCase{"widget/load_fail_dark.svg", 100}));

} // namespace
