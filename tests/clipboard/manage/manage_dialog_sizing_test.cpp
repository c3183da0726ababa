// The manage dialog's minimum and default sizes and the form lengths, at explicit dialog scales
// and through the dialog scale manager.
#include "clipboard/manage/manage_dialog_sizing.h"

#include "ui/ui_scale_manager.h"

#include <gtest/gtest.h>

using namespace velqa::clipboard;

TEST(ManageDialogSizing, DefaultSizeFollowsTheAvailableArea)
{
    struct Case {
        int width, height;
        double scale;
        QSize expected;
    };
    const Case cases[] = {
        {1920, 1032, 1.0, {1200, 760}}, {2560, 1392, 1.0, {1280, 900}}, // both capped
        {3840, 2112, 1.0, {1280, 900}}, {1366, 728, 1.0, {1200, 641}},  // width raised to 1200, height 641.78 truncated
        {2000, 1100, 1.0, {1210, 786}},                                 // one pixel per eight; 786.44 truncated
        {1920, 1032, 1.5, {1800, 939}},                                 // design 1280 × 688: 1200 and 626, scaled
        {1100, 500, 1.0, {1100, 500}},                                  // the area is smaller than the preferred size
        {900, 400, 1.0, {900, 400}},                                    // and smaller than the minimum
        {1024, 300, 1.25, {1024, 300}}, {1280, 600, 1.0, {1200, 592}},  // the height 592 fits
        {1280, 600, 1.5, {1280, 600}}, // design 853 × 400: 1800 × 771, cut to the area
    };
    for (const Case& c : cases)
        EXPECT_EQ(manage_dialog_default_size(c.width, c.height, c.scale), c.expected)
            << c.width << "x" << c.height << " at " << c.scale;
}

TEST(ManageDialogSizing, MinimumSizeIsCappedByTheArea)
{
    EXPECT_EQ(manage_dialog_minimum_size(1920, 1032, 1.0), QSize(1000, 420));
    EXPECT_EQ(manage_dialog_minimum_size(1920, 1032, 1.5), QSize(1500, 630));
    EXPECT_EQ(manage_dialog_minimum_size(900, 400, 1.0), QSize(900, 400));
    EXPECT_EQ(manage_dialog_minimum_size(1366, 500, 1.25), QSize(1250, 500));
}

TEST(ManageDialogSizing, FormLengthsRoundHalfToEvenAndKeepOnePixel)
{
    struct Case {
        int (*function)(int, double);
        int length;
        double scale;
        int expected;
    };
    const Case cases[] = {
        {form_px, 0, 1.5, 0},     {form_px, 1, 0.5, 1}, // R(0.5) is 0, raised to 1
        {form_px, 3, 1.5, 4},     {form_px, 5, 1.5, 8}, // 4.5 and 7.5 to even
        {form_px, 10, 1.25, 12},  {form_px, 20, 1.0, 20},   {form_px_x, 0, 1.0, 0},   {form_px_x, 45, 1.0, 46},
        {form_px_x, 10, 1.0, 10}, // 10.22
        {form_px_x, 24, 1.0, 25}, // 24.53
        {form_px_x, 1, 0.4, 1},   {form_px_x, 30, 1.5, 46}, {form_px_y, 0, 1.0, 0},   {form_px_y, 10, 1.0, 12},
        {form_px_y, 5, 1.0, 6},   {form_px_y, 15, 1.0, 18}, {form_px_y, 25, 1.5, 45}, {form_px_y, 1, 0.3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.function(c.length, c.scale), c.expected) << c.length << " at " << c.scale;
}

// The scale-less forms read the dialog scale, not the interface scale.
class ManageDialogSizingScale : public ::testing::Test {
  protected:
    void TearDown() override
    {
        velqa::UIScaleManager::instance()->set_percent(100);
        velqa::DialogScaleManager::instance()->set_percent(100);
    }
};

TEST_F(ManageDialogSizingScale, ScaleLessFormsFollowTheDialogScale)
{
    velqa::UIScaleManager::instance()->set_percent(200);
    velqa::DialogScaleManager::instance()->set_percent(150);
    EXPECT_EQ(manage_dialog_default_size(1920, 1032), QSize(1800, 939));
    EXPECT_EQ(manage_dialog_minimum_size(1920, 1032), QSize(1500, 630));
    EXPECT_EQ(form_px(3), 4);
    EXPECT_EQ(form_px_x(30), 46);
    EXPECT_EQ(form_px_y(25), 45);
    velqa::DialogScaleManager::instance()->set_percent(100);
    EXPECT_EQ(manage_dialog_default_size(1366, 728), QSize(1200, 641));
    EXPECT_EQ(form_px_y(10), 12);
}
