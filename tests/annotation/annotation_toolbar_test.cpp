// The annotation toolbar: where it places itself from the saved position, its own buttons'
// check marks, the icons its Customize Toolbar shows, and its exclusion from captures.
#include "annotation_fixture.h"

#include "annotation/annotation_toolbar.h"
#include "platform/window_system.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/log_capture.h"
#include "toolbar/toolbar_layout_dialog.h"
#include "toolbar/toolbar_layout_text.h"
#include "toolbar/toolbar_layouts.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractButton>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

using namespace velqa;
using velqa::test::AnnotationTest;

TEST(ToolbarPosition, SavedTextParses)
{
    struct Case {
        const char* text;
        std::optional<QPoint> pos;
    };
    // A space after the comma is allowed, as in "-5, 7". Too few or too many parts, an empty part
    // and letters give no position, and so does 99999999999, which does not fit a 32-bit int.
    const Case cases[] = {
        {"120,340", QPoint(120, 340)}, {"-5, 7", QPoint(-5, 7)}, {"", std::nullopt},   {"12", std::nullopt},
        {"1,2,3", std::nullopt},       {"10,abc", std::nullopt}, {",5", std::nullopt}, {"99999999999,1", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the rows share the same expectation.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_toolbar_pos(QString::fromLatin1(c.text)), c.pos);
    }
}

TEST(ToolbarPosition, ClampKeepsTheBarInsideAndTheLowerBoundWins)
{
    const QRect area(0, 0, 1000, 800);
    // The largest x is 1000 - 100 = 900 and the largest y is 800 - 40 = 760, so both coordinates
    // are pulled back.
    EXPECT_EQ(clamp_into({990, 790}, {100, 40}, area), QPoint(900, 760));
    EXPECT_EQ(clamp_into({-30, 10}, {100, 40}, area), QPoint(0, 10));
    // A bar of 1200 in an area of 1000 would have its upper limit at -200, below the lower limit
    // 0. The lower one wins, so the left end of the bar stays in reach; y fits and keeps its 50.
    EXPECT_EQ(clamp_into({50, 50}, {1200, 40}, area), QPoint(0, 50));
}

class ToolbarTest : public AnnotationTest {
  protected:
    // The work area of the screen under the mouse pointer, or of the primary screen when the
    // pointer is on none. The expected places below are computed from it, so the test does not
    // depend on the size of the desktop.
    QRect area() const
    {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        return (screen ? screen : QGuiApplication::primaryScreen())->availableGeometry();
    }
};

TEST_F(ToolbarTest, PlacementFollowsTheSettings)
{
    AnnotationToolbar bar(nullptr);
    const QRect a = area();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With an area of 800
    // rows from 0 and a bar of 40, 799 - 40 + 1 = 760 would touch the lower edge, and the scaled
    // gap is then taken off.
    const QPoint bottom(a.left() + (a.width() - bar.width()) / 2, a.bottom() - bar.height() + 1 - ui_px(24));
    struct Case {
        const char* position;
        const char* saved;
        QPoint expected;
        bool fixed;
    };
    // Under "last" a saved text that does not parse falls back to the bottom place and does not
    // count as fixed. Under "bottom" and "top" a valid saved position is ignored.
    const Case cases[] = {
        {"last", "", bottom, false},
        {"last", "100,abc", bottom, false},
        {"last", "100", bottom, false},
        {"last", "1,2,3", bottom, false},
        {"bottom", "100,100", bottom, false},
        {"top", "100,100", QPoint(a.left() + (a.width() - bar.width()) / 2, a.top() + ui_px(24)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " " + c.saved);
        set("screen_annotation_toolbar_position", c.position);
        set("screen_annotation_toolbar_pos", QString::fromLatin1(c.saved));
        // The same bar is placed again for every row, so the settings must be read at the call and
        // nothing may linger from the row before.
        bar.place_initially();
        EXPECT_EQ(bar.pos(), c.expected);
        EXPECT_EQ(bar.fixed_position(), c.fixed);
    }

    set("screen_annotation_toolbar_position", "last");
    set("screen_annotation_toolbar_pos", QStringLiteral("%1,%2").arg(a.left() + 40).arg(a.top() + 60));
    bar.place_initially();
    EXPECT_EQ(bar.pos(), QPoint(a.left() + 40, a.top() + 60));
    // A saved position that could be used counts as fixed, as "top" does.
    EXPECT_TRUE(bar.fixed_position());

    // Half off the screen: pulled back into the work area of the screen at its centre.
    set("screen_annotation_toolbar_pos",
        QStringLiteral("%1,%2").arg(a.right() - bar.width() / 2 - 5).arg(a.top() + 10));
    bar.place_initially();
    // With a work area from 0 to 999 and a bar 100 wide the saved x is 999 - 50 - 5 = 944. The
    // centre at 994 is still on the screen, so the bar is moved to 999 - 100 + 1 = 900 and not
    // sent to the default place.
    EXPECT_EQ(bar.pos(), QPoint(a.right() - bar.width() + 1, a.top() + 10));
    // Its centre on no screen at all: the default place.
    set("screen_annotation_toolbar_pos", QStringLiteral("%1,%2").arg(a.right() + 500).arg(a.top() + 10));
    bar.place_initially();
    EXPECT_EQ(bar.pos(), bottom);

    bar.save_position();
    // Saved as "x,y", the form that the placement reads back.
    EXPECT_EQ(settings->screen_annotation_toolbar_pos(), QStringLiteral("%1,%2").arg(bar.x()).arg(bar.y()));
}

TEST_F(ToolbarTest, OwnButtonsRunTheirRowsAndLeaveTheCheckMarkToTheController)
{
    AnnotationToolbar bar(nullptr);
    for (const char* id : {"annotation_pointer", "annotation_board", "annotation_cursor", "annotation_clear",
                           "annotation_hide", "annotation_exit"})
        EXPECT_NE(bar.button(QString::fromLatin1(id)), nullptr) << id;
    QStringList ran;
    // The command only records the id, so nothing but set_mode_buttons can account for the check
    // marks seen below.
    bar.set_button_commands({.run = [&](const QString& id) { ran << id; }});
    // The first flag is the pointer button's mark, the second the hide button's.
    bar.set_mode_buttons(true, false);
    QAbstractButton* button = bar.button("annotation_pointer");
    button->click();
    button->click();
    EXPECT_EQ(ran, (QStringList{"annotation_pointer", "annotation_pointer"}));
    EXPECT_TRUE(button->isChecked());
    bar.set_mode_buttons(false, true);
    EXPECT_FALSE(button->isChecked());
    EXPECT_TRUE(bar.button("annotation_hide")->isChecked());
}

// Customize Toolbar shows every button of live drawing with its icon, and none fails to render.
TEST_F(ToolbarTest, CustomizeToolbarShowsEveryButtonsIcon)
{
    AnnotationToolbar bar(nullptr);
    // Must exist before the icons are asked for, or a failure reported while they are rendered
    // would be missed.
    velqa::test::LogCapture log;
    const QMap<QString, QIcon> icons = bar.layout_dialog_icons();
    ToolbarLayoutDialog dialog(load_toolbar_layout(ToolSettingsManager::instance(), annotation_toolbar_definition()),
                               icons, nullptr, annotation_toolbar_definition());
    for (const QString& id : annotation_toolbar_definition().ids) {
        SCOPED_TRACE(id.toStdString());
        // The ids listed as fixed are left out of the icon check.
        if (!annotation_toolbar_definition().fixed.contains(id)) {
            EXPECT_FALSE(icons.value(id).isNull());
        }
    }
    EXPECT_FALSE(log.text().contains(QStringLiteral("Icon rendering failed"))) << log.text().toStdString();
}

TEST_F(ToolbarTest, CaptureExclusionFollowsTheSetting)
{
    AnnotationToolbar bar(nullptr);
    // Creates the pen's panel first, so that the exclusion is applied with a settings panel in
    // existence.
    bar.panels().ensure_settings_panel("pen");
    bar.apply_capture_exclusion();
    // winId() creates the native window if there is none yet, so the bar need not be shown for
    // this test.
    const auto id = platform::NativeWindow(bar.winId());
    EXPECT_TRUE(platform::is_excluded_from_capture(id));
    for (QWidget* window : bar.owned_windows())
        EXPECT_TRUE(platform::is_excluded_from_capture(platform::NativeWindow(window->winId())));

    set("screen_annotation_hide_toolbar_in_captures", false);
    // Applied a second time to the same windows: the exclusion has to be taken back as well as
    // set.
    bar.apply_capture_exclusion();
    EXPECT_FALSE(platform::is_excluded_from_capture(id));
    for (QWidget* window : bar.owned_windows())
        delete window;
}
