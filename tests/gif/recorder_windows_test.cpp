// The recorder's windows without a desktop: menu and panel placement, the region frame's edges
// and drags, the playback timeline and time label, the recording toolbar's tools and stored
// choices, where the toolbar goes beside the region, and the free file names of exports.
#include "core/global_constants.h"
#include "gif/capture_overlay.h"
#include "gif/click_menu_button.h"
#include "gif/dialog_placement.h"
#include "gif/gif_record_window.h"
#include "gif/playback_controller.h"
#include "gif/playback_toolbar.h"
#include "gif/range_slider.h"
#include "gif/record_audio_controls.h"
#include "gif/record_choices.h"
#include "gif/record_drag_handle.h"
#include "gif/record_drawing_controls.h"
#include "gif/record_format_controls.h"
#include "gif/record_saved_row.h"
#include "gif/record_state_controls.h"
#include "gif/record_tool_panels.h"
#include "gif/record_toolbar.h"
#include "gif/record_video_options.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/asked_texts.h"
#include "tests/support/painted.h"
#include "tests/support/wait_until.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "video/video_recorder_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <QAccessible>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace velqa {
namespace {

// The tests of this file share one settings file through the static store, so a test that depends
// on a value writes it first, and one that changes the recording format puts it back. Tests that
// build a toolbar call this even when they ignore the result, so that the manager is set up on the
// sandbox before the toolbar reads it.
ToolSettingsManager* settings()
{
    static QTemporaryDir dir;
    static QSettings* store = [] {
        qputenv("VELQA_TEST_SANDBOX", dir.path().toUtf8());
        return new QSettings(dir.path() + "/settings.ini", QSettings::IniFormat);
    }();
    return ToolSettingsManager::instance(store);
}

// The menu is 120 by 200 under a button 30 high, with a gap of 5. The preferred side is tried
// first, then the other one, and a menu of 900 that fits on neither is pushed inside, where the
// top edge wins over the bottom one.
TEST(ClickMenuButton, MenusOpenOnThePreferredSideWhenTheyFitElseInsideTheArea)
{
    const QRect area(0, 0, 1000, 800); // ends at 1000 and 800
    struct Case {
        QPoint anchor;
        bool below;
        QPoint expected;
    };
    // The third menu would end at 700 + 30 + 5 + 200 = 935, past 800, so it goes up to 700 - 200 -
    // 5 = 495. The fourth would start at 50 - 205 = -155, so it goes down. The last is moved left
    // to 1000 - 120 = 880.
    const Case cases[] = {
        {{100, 100}, true, {100, 135}},  // 100 + 30 + 5
        {{100, 400}, false, {100, 195}}, // 400 - 200 - 5
        {{100, 700}, true, {100, 495}},  // no room below: above
        {{100, 50}, false, {100, 85}},   // no room above: below
        {{950, 100}, true, {880, 135}},  // pushed left inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.anchor.x() << "," << c.anchor.y() << " below=" << c.below);
        EXPECT_EQ(ClickMenuButton::menu_position(QSize(120, 200), c.anchor, 30, c.below, area), c.expected);
    }
    // Fits on neither side: pushed inside, top edge first.
    EXPECT_EQ(ClickMenuButton::menu_position(QSize(120, 900), {10, 300}, 30, true, area), QPoint(10, 0));
}

TEST(ClickMenuButton, ChoosingEmitsEvenTheCurrentEntryAndASecondClickCloses)
{
    // B carries an invalid QVariant, which is how an entry that stands for an action instead of a
    // value reaches the listener.
    ClickMenuButton button({{"A", 1}, {"B", QVariant()}}, 0);
    button.show();
    QSignalSpy chosen(&button, &ClickMenuButton::option_selected);
    button.show_menu();
    ASSERT_NE(button.open_menu(), nullptr);
    const QList<QAction*> actions = button.open_menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isChecked());
    // Triggering an action directly leaves the menu open, unlike a click on it, which is why both
    // entries can be chosen here and the menu is still there for the closing call.
    actions[0]->trigger();
    actions[1]->trigger();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);
    EXPECT_FALSE(chosen.at(1).at(0).isValid()); // an entry without a value
    EXPECT_EQ(button.text(), QStringLiteral("B"));
    button.show_menu(); // still open: this closes it
    // The pointer to the menu is cleared some time after the call, so it is waited for.
    ASSERT_TRUE(test::wait_until([&] { return button.open_menu() == nullptr; }));
    // An inactive button is greyed and refuses to open its menu, though show_menu() may still be
    // called.
    button.set_active(false);
    EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("#bbb")));
    button.show_menu();
    EXPECT_EQ(button.open_menu(), nullptr);
}

// Near a corner both directions count. On a side the band is narrower than 9 pixels, since (9,
// 100) belongs to no edge, and (100, 200), one past the last row, still counts as the bottom.
TEST(CaptureOverlay, EdgesUnderThePointer)
{
    struct Case {
        QPoint at;
        const char* edge;
    };
    const Case cases[] = {{{4, 4}, "tl"},   {{196, 4}, "tr"}, {{4, 196}, "bl"},  {{196, 196}, "br"}, {{6, 50}, "l"},
                          {{198, 50}, "r"}, {{100, 1}, "t"},  {{100, 200}, "b"}, {{100, 100}, ""},   {{9, 100}, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CaptureOverlay::edge_at(c.at, 200, 200), QString::fromLatin1(c.edge)) << c.at.x() << "," << c.at.y();
    // No edge gives the plain arrow. The top right corner is dragged along the rising diagonal,
    // which is Qt's SizeBDiagCursor.
    EXPECT_EQ(CaptureOverlay::cursor_for_edge(""), Qt::ArrowCursor);
    EXPECT_EQ(CaptureOverlay::cursor_for_edge("tr"), Qt::SizeBDiagCursor);
}

// The frame's stroke lies over the rectangle's outermost pixels, which are not recorded, and the
// two just outside them; the rest of the window stays clear, the rectangle's inside too.
TEST(CaptureOverlay, FrameCoversTheUnrecordedBorderAndTwoPixelsOutside)
{
    // The window is 4 pixels larger than the region on each side, so a region of 20 by 10 gives a
    // window of 28 by 18, and region column 0 is window column 4.
    const QRect rect(100, 100, 20, 10);
    CaptureOverlay overlay(rect);
    overlay.set_state_colour(true, false);
    ASSERT_EQ(overlay.geometry(), rect.adjusted(-4, -4, 4, 4));
    const QImage shown = overlay.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), QSize(28, 18));
    // A pixel counts as covered when it is nearly opaque, so a faint antialiased fringe does not
    // widen the stroke.
    const auto covered = [&](int x, int y) { return qAlpha(shown.pixel(x, y)) > 200; };
    // Across the middle row: window columns 2..4 and 23..25 (region columns 0 and 19 among them).
    std::vector<int> row, column;
    for (int x = 0; x < shown.width(); ++x)
        if (covered(x, 9))
            row.push_back(x);
    // Down the middle, region rows 0 and 9 are window rows 4 and 13. The stroke takes them and the
    // two rows outside each: 2 to 4 and 13 to 15.
    for (int y = 0; y < shown.height(); ++y)
        if (covered(14, y))
            column.push_back(y);
    EXPECT_EQ(row, (std::vector<int>{2, 3, 4, 23, 24, 25}));
    EXPECT_EQ(column, (std::vector<int>{2, 3, 4, 13, 14, 15}));
    EXPECT_EQ(QColor(shown.pixel(3, 9)).name(), QStringLiteral("#f44336"));
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
}

TEST(CaptureOverlay, DragsResizeButNeverBelowTheMinimumAndReportOnceAtRelease)
{
    const QRect start(100, 100, 200, 150);
    // The lower right corner moves the far edges alone, 200 + 10 by 150 + 20. The top edge moves
    // the origin and keeps the bottom: 100 - 30 = 70, and the height grows to 180.
    EXPECT_EQ(CaptureOverlay::dragged_rect(start, "br", {10, 20}), QRect(100, 100, 210, 170));
    EXPECT_EQ(CaptureOverlay::dragged_rect(start, "t", {0, -30}), QRect(100, 70, 200, 180));
    // The left edge dragged past the right one pushes it: 64 wide, following the pointer.
    EXPECT_EQ(CaptureOverlay::dragged_rect(start, "l", {300, 0}), QRect(400, 100, 64, 150));

    CaptureOverlay overlay(start);
    overlay.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overlay));
    EXPECT_EQ(overlay.geometry(), start.adjusted(-4, -4, 4, 4));
    QSignalSpy changed(&overlay, &CaptureOverlay::rect_changed);
    // The window begins at 96, so x 4 in it is the left edge of the region at 100.
    QTest::mousePress(&overlay, Qt::LeftButton, {}, {4, 50}); // not interactive: ignored
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, {4, 50});
    EXPECT_EQ(changed.count(), 0);

    const int writes = overlay.input_region_writes();
    overlay.set_interactive(true);
    overlay.set_interactive(true);
    // The second call with the same value writes nothing: two calls add one to the counter.
    EXPECT_EQ(overlay.input_region_writes(), writes + 1);
    QTest::mousePress(&overlay, Qt::LeftButton, {}, {4, 50});
    QTest::mouseMove(&overlay, {24, 50});
    // During the drag nothing is reported; the listener hears of the final rectangle at release.
    EXPECT_EQ(changed.count(), 0);
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, {24, 50});
    ASSERT_EQ(changed.count(), 1);
    // The pointer went from 4 to 24, so the left edge moves 20 to the right and the width shrinks
    // by as much: 100 becomes 120 and 200 becomes 180.
    EXPECT_EQ(changed.at(0).at(0).toRect(), QRect(120, 100, 180, 150));
    QTest::mousePress(&overlay, Qt::LeftButton, {}, {4, 50}); // no movement: the same rectangle
    // A press and release without movement still reports once, with the rectangle unchanged, so a
    // listener must cope with a report that changes nothing.
    QTest::mouseRelease(&overlay, Qt::LeftButton, {}, {4, 50});
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(1).at(0).toRect(), overlay.rect_value());
}

TEST(RangeSlider, HandlesKeepTheRangeAndClicksElsewhereSeek)
{
    RangeSlider slider;
    slider.resize(220, 32); // usable width 200 from x 10
    // Eleven frames make ten steps over the 200 usable pixels, 20 pixels each. Index 5 is
    // therefore at 10 + 5 * 20 = 110, and a position of 30 is index (30 - 10) / 20 = 1.
    slider.frame_count = 11;
    slider.trim_end = 10;
    EXPECT_EQ(slider.x_for_index(5), 110);
    // Positions outside the track are held to the first and last frame.
    EXPECT_EQ(slider.index_at(0), 0);
    EXPECT_EQ(slider.index_at(500), 10);
    EXPECT_EQ(slider.index_at(20), 0); // 0.5 rounds to even
    EXPECT_EQ(slider.index_at(30), 1);
    QSignalSpy trims(&slider, &RangeSlider::trim_changed);
    QSignalSpy seeks(&slider, &RangeSlider::seek_requested);

    QTest::mousePress(&slider, Qt::LeftButton, {}, {slider.x_for_index(0) - 8, 16}); // just outside: grabbed
    // 215 would be index 10, where the end handle stands. The start handle stops one before it, so
    // at least two frames stay in the range.
    QTest::mouseMove(&slider, {215, 16});
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {215, 16});
    EXPECT_EQ(slider.trim_start, 9); // one before the end handle
    QTest::mousePress(&slider, Qt::LeftButton, {}, {slider.x_for_index(10), 16});
    QTest::mouseMove(&slider, {400, 16});
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, {400, 16});
    EXPECT_EQ(slider.trim_end, 10);
    ASSERT_GE(trims.count(), 2);
    // The signal's first argument is the start of the range, still 9 after the end handle was
    // moved.
    EXPECT_EQ(trims.last().at(0).toInt(), 9);
    // 70 is clear of both handles, so the click seeks: (70 - 10) / 20 = 3.
    QTest::mouseClick(&slider, Qt::LeftButton, {}, {70, 16});
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_EQ(seeks.at(0).at(0).toInt(), 3);

    // With a single frame there are no steps to divide the track by, and the handle has to stay at
    // the margin of 10. QRect::center() halves the left edge plus an inclusive right edge, so an
    // even width such as 5 to 14 reports 9.
    slider.frame_count = 1;
    slider.trim_start = slider.trim_end = slider.current = 0;
    EXPECT_EQ(slider.handle_rect(0).center().x(), 10 - 1); // both handles at the left margin
}

TEST(PlaybackToolbar, TimesFollowTheRecordingAndTheButtonsEmit)
{
    PlaybackToolbar bar;
    struct Case {
        int frames, fps, duration;
        const char* label;
    };
    // Without a duration the total comes from the rate, (101 - 1) / 10 = 10 s. A duration in
    // milliseconds takes precedence, 12345 showing as 12 s. Minutes do not roll over into hours:
    // 4500 s is 75:00.
    const Case cases[] = {{0, 0, 0, "00:00 / 00:00"},
                          {101, 10, 0, "00:00 / 00:10"},
                          {101, 10, 12345, "00:00 / 00:12"},
                          {2, 1, 4500000, "00:00 / 75:00"}};
    for (const Case& c : cases) {
        bar.set_info(c.frames, c.fps, c.duration);
        EXPECT_EQ(bar.time_label()->text(), QString::fromLatin1(c.label)) << c.frames << " " << c.fps;
    }
    bar.set_info(0, 0, 0);
    // An empty recording still gives the slider one frame, so its range is valid with both ends at
    // 0.
    EXPECT_EQ(bar.slider()->frame_count, 1);
    EXPECT_EQ(bar.slider()->trim_end, 0);
    bar.set_info(50, 10, 0);
    // Frame 60 is beyond the last of 50 frames and is held to 49. The label follows the timestamp,
    // 2500 ms as 00:02, while the total is 49 / 10 = 4.9 s, cut to 00:04.
    bar.update_time(60, std::nullopt, std::nullopt, 2500);
    EXPECT_EQ(bar.slider()->current, 49);
    EXPECT_EQ(bar.time_label()->text(), QStringLiteral("00:02 / 00:04"));
    // Frame 30 at 10 frames per second is 3 s.
    bar.update_time(30, std::nullopt, std::nullopt, -1); // no timestamp: from the rate
    EXPECT_EQ(bar.time_label()->text(), QStringLiteral("00:03 / 00:04"));

    QSignalSpy play(&bar, &PlaybackToolbar::play_pause);
    QSignalSpy cursor(&bar, &PlaybackToolbar::cursor_toggled);
    QSignalSpy speed(&bar, &PlaybackToolbar::speed_changed);
    EXPECT_EQ(bar.play_button()->accessibleName(), bar.play_button()->toolTip());
    // Kept from before the click, to show below that the name changes with the state; a tooltip
    // that changed without the accessible name would fail there too.
    const QString paused_name = bar.play_button()->accessibleName();
    bar.play_button()->click();
    EXPECT_TRUE(bar.playing());
    EXPECT_EQ(play.count(), 1);
    // The name follows the button from play to pause.
    EXPECT_EQ(bar.play_button()->accessibleName(), bar.play_button()->toolTip());
    EXPECT_NE(bar.play_button()->accessibleName(), paused_name);
    EXPECT_EQ(bar.cursor_button()->accessibleName(), bar.cursor_button()->toolTip());
    bar.cursor_button()->click();
    ASSERT_EQ(cursor.count(), 1);
    // The cursor is shown to begin with, so the first click asks for it to be hidden.
    EXPECT_FALSE(cursor.at(0).at(0).toBool());
    bar.speed_button()->show_menu();
    ASSERT_NE(bar.speed_button()->open_menu(), nullptr);
    bar.speed_button()->open_menu()->actions().last()->trigger();
    ASSERT_EQ(speed.count(), 1);
    EXPECT_DOUBLE_EQ(speed.at(0).at(0).toDouble(), 2.0);
}

TEST(RecordToolbar, StoredChoicesAreSanitisedAndTheDelayIsWritten)
{
    ToolSettingsManager* store = settings();
    // A delay of 4 is not on offer and falls back to none, while a rate of 7 falls back to the
    // first entry of the list. Both are written before the toolbar is built, because it reads them
    // then.
    store->store()->setValue("app/recording_delay", 4);
    store->store()->setValue("gif/fps", 7);
    RecordToolbar bar;
    EXPECT_EQ(bar.choices().delay(), 0);
    EXPECT_EQ(bar.choices().gif_fps(), 5); // not an option: the first one
    bar.choices().set_delay(5);
    // store_for_path() picks the store that holds the key, so the value is read from the place it
    // was written to.
    EXPECT_EQ(store->store_for_path("app/recording_delay")->value("app/recording_delay").toInt(), 5);
    EXPECT_TRUE(bar.parts().state->time_button()->toolTip().endsWith(RecordChoices::delay_text(5)));
    // A second toolbar reads the store anew and so shows that the delay was saved and not merely
    // kept in the first one.
    RecordToolbar again;
    EXPECT_EQ(again.choices().delay(), 5);
}

// The choices read what the store holds where it keeps the rules, else the defaults; a change is
// written back and announced once, in the order the controls and the window rely on.
TEST(RecordChoices, StoredValuesAreCheckedAndChangesAreWrittenAndAnnounced)
{
    QSettings* store = settings()->store();
    struct Case {
        QVariant delay, fps, video_fps;
        int want_delay, want_fps, want_video_fps;
    };
    // The expected video rate comes from a default VideoSettings, so the cases follow if that
    // default changes. 0 and 61 lie just outside the range, whereas a GIF rate has to be one of
    // the offered ones.
    const Case cases[] = {
        {10, 24, 48, 10, 24, 48},
        {4, 7, 0, 0, 5, VideoSettings{}.fps},     // not offered, and a video rate below the range
        {-1, 10, 61, 0, 10, VideoSettings{}.fps}, // above the range: the defaults
    };
    for (const Case& c : cases) {
        store->setValue("app/recording_delay", c.delay);
        store->setValue("gif/fps", c.fps);
        store->setValue("app/video_record_fps", c.video_fps);
        // A new object for each case, since the stored values are read when it is built.
        const RecordChoices choices(settings());
        EXPECT_EQ(choices.delay(), c.want_delay) << c.delay.toInt();
        EXPECT_EQ(choices.gif_fps(), c.want_fps) << c.fps.toInt();
        EXPECT_EQ(choices.video().fps, c.want_video_fps) << c.video_fps.toInt();
    }

    store->setValue("app/recording_format", "gif");
    RecordChoices choices(settings());
    QStringList heard;
    // The three signals write into one list, which shows their order as well as their number.
    QObject::connect(&choices, &RecordChoices::changed, [&] { heard << "changed"; });
    QObject::connect(&choices, &RecordChoices::mode_changed, [&](const QString& mode) { heard << mode; });
    QObject::connect(&choices, &RecordChoices::fps_changed, [&](int fps) { heard << QString::number(fps); });
    choices.set_mode("gif"); // the same: nothing
    // In GIF mode the choice goes to the GIF rate, and in MP4 mode, further down, to the video
    // rate.
    choices.choose_fps(16);
    EXPECT_EQ(store->value("gif/fps").toInt(), 16);
    choices.set_mode("mp4");
    choices.choose_fps(24);
    // The order differs by kind: a GIF rate and a mode are announced before the general "changed",
    // a video rate after it. The repeated "gif" leaves no entry at all.
    EXPECT_EQ(heard, (QStringList{"16", "changed", "mp4", "changed", "24"}));
    EXPECT_EQ(RecordChoices(settings()).mode(), "mp4");
    EXPECT_EQ(RecordChoices(settings()).video().fps, 24);
    EXPECT_EQ(RecordChoices(settings()).gif_fps(), 16); // the GIF rate kept its own
    // The store is shared, so the format goes back to GIF for the tests that build a toolbar
    // without choosing one.
    store->setValue("app/recording_format", "gif");
}

TEST(RecordToolbar, ToolsSwitchPanelsAndTheCheckedToolGoesBackToTheCursor)
{
    settings();
    RecordToolbar bar;
    bar.show();
    QSignalSpy selected(bar.parts().drawing.get(), &RecordDrawingControls::tool_selected);
    QSignalSpy off(bar.parts().drawing.get(), &RecordDrawingControls::deactivate_requested);
    EXPECT_TRUE(bar.parts().drawing->request_tool("pen"));
    EXPECT_TRUE(bar.parts().panels->panel("pen")->isVisible());
    EXPECT_TRUE(bar.parts().drawing->tool_button("pen")->isChecked());
    // Asking for the active tool succeeds without a second signal, so the count stays at 1; a tool
    // without a button is refused with false.
    EXPECT_TRUE(bar.parts().drawing->request_tool("pen")); // already active: nothing changes
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(bar.parts().drawing->request_tool("mosaic")); // no button
    bar.parts().drawing->tool_button("eraser")->click();
    EXPECT_EQ(bar.parts().drawing->active_tool(), QStringLiteral("eraser"));
    EXPECT_FALSE(bar.parts().panels->panel("pen")->isVisible()); // the eraser has no panel
    // The same button has two meanings: unchecked it selects its tool, checked it asks to leave
    // drawing, which is reported through a signal of its own.
    bar.parts().drawing->tool_button("eraser")->click();         // checked: back to the cursor
    EXPECT_EQ(off.count(), 1);
    EXPECT_FALSE(bar.parts().drawing->active_tool().has_value());
    EXPECT_FALSE(bar.parts().drawing->tool_button("eraser")->isChecked());
    // Ownership does not depend on visibility: the text panel has not been opened here and still
    // counts as the toolbar's.
    EXPECT_TRUE(bar.owns_widget(bar.parts().panels->panel("text")));
    QWidget other;
    EXPECT_FALSE(bar.owns_widget(&other));

    QSignalSpy start(bar.parts().state.get(), &RecordStateControls::record_start);
    QSignalSpy stop(bar.parts().state.get(), &RecordStateControls::record_stop);
    bar.parts().state->record_button()->click();
    EXPECT_EQ(start.count(), 1);
    // While recording, pausing is possible, but the rate and the drag handle are locked, since
    // neither may change under a running recording. The stop below gives the rate back and locks
    // the pause again.
    EXPECT_TRUE(bar.parts().state->pause_button()->isEnabled());
    EXPECT_FALSE(bar.parts().format->fps_button()->isEnabled());
    EXPECT_FALSE(bar.parts().drag->handle()->isEnabled());
    bar.parts().state->record_button()->click();
    EXPECT_EQ(stop.count(), 1);
    EXPECT_FALSE(bar.parts().state->pause_button()->isEnabled());
    EXPECT_TRUE(bar.parts().format->fps_button()->isEnabled());
}

// The MP4 half of the toolbar over a store with mode and video settings written first; the mode
// goes back to GIF afterwards for the other tests.
class RecordToolbarVideo : public ::testing::Test {
  protected:
    // These values are written before a test builds its toolbar. The rate of 25 is not one of the
    // standard rates, so it can be seen joining the list, and 4000000 matches the preset of 4
    // Mbps.
    void SetUp() override
    {
        store_ = settings();
        store_->store()->setValue("app/recording_format", "gif");
        store_->store()->setValue("app/video_record_fps", 25);
        store_->store()->setValue("app/video_record_bitrate", 4000000);
        store_->store()->setValue("app/video_record_system_audio", true);
        store_->store()->setValue("app/video_record_cursor", true);
    }
    void TearDown() override { store_->store()->setValue("app/recording_format", "gif"); }
    // Labels in menu order, the entry for a custom rate included where the format offers one.
    static QStringList fps_labels(const RecordToolbar& bar)
    {
        QStringList labels;
        for (const MenuOption& option : bar.parts().format->fps_button()->options())
            labels << option.first;
        return labels;
    }
    ToolSettingsManager* store_ = nullptr;
};

// A control shows what it does: an icon or a text, and a tooltip naming it, in either format,
// idle, recording and with its saved row (an icon whose file is missing draws an empty button),
// and a name a screen reader says.
TEST_F(RecordToolbarVideo, EveryShownButtonHasAFaceAndATooltip)
{
    const auto check = [](const RecordToolbar& bar, const char* state) {
        SCOPED_TRACE(state);
        int shown = 0;
        for (const QPushButton* button : bar.findChildren<QPushButton*>()) {
            // isVisibleTo() asks whether the button would show together with the bar, so controls
            // hidden for the current format or state are skipped and do not need a face.
            if (!button->isVisibleTo(&bar))
                continue;
            ++shown;
            const std::string name = (button->toolTip().isEmpty() ? button->text() : button->toolTip()).toStdString();
            EXPECT_TRUE(!button->icon().isNull() || !button->text().isEmpty()) << "an empty button: " << name;
            EXPECT_FALSE(button->toolTip().isEmpty() && button->text().isEmpty()) << "a button without a tooltip";
            // A screen reader names it: an icon by its tooltip, a text button by what it is for
            // or, the time, by the words it shows.
            QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(const_cast<QPushButton*>(button));
            // The ASSERT leaves the lambda alone; the remaining states are still checked.
            ASSERT_NE(spoken, nullptr) << name;
            const QString said = spoken->text(QAccessible::Name);
            if (button->text().isEmpty()) {
                EXPECT_EQ(said.toStdString(), button->toolTip().toStdString()) << name;
            } else {
                EXPECT_FALSE(said.isEmpty()) << name;
            }
        }
        // Without this count the checks would pass for a bar that shows no buttons at all.
        EXPECT_GT(shown, 3);
    };
    for (const char* format : {"gif", "mp4"}) {
        SCOPED_TRACE(format);
        store_->store()->setValue("app/recording_format", format);
        // The toolbar is built after the format is stored, because it takes the format from the
        // store.
        RecordToolbar bar;
        bar.show();
        check(bar, "idle");
        bar.parts().state->show_recording();
        check(bar, "recording");
        bar.reset_idle();
        bar.parts().saved->show_video_saved("/tmp/clip.mp4");
        check(bar, "saved");
    }
}

TEST_F(RecordToolbarVideo, FormatSwitchShowsTheVideoControlsAndTheVideoRatesAndIsStored)
{
    RecordToolbar bar;
    bar.show();
    QSignalSpy modes(&bar.choices(), &RecordChoices::mode_changed);
    EXPECT_EQ(bar.choices().mode(), "gif");
    // In GIF mode the video, audio and cursor buttons are hidden, and the switch below has to
    // bring out all three.
    for (QPushButton* button :
         {bar.parts().video->video_button(), bar.parts().audio->audio_button(), bar.parts().audio->cursor_button()})
        EXPECT_FALSE(button->isVisible());
    emit bar.parts().format->format_button()->option_selected(QStringLiteral("mp4"));
    emit bar.parts().format->format_button()->option_selected(QStringLiteral("mp4")); // unchanged: no second signal
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toString(), "mp4");
    for (QPushButton* button :
         {bar.parts().video->video_button(), bar.parts().audio->audio_button(), bar.parts().audio->cursor_button()})
        EXPECT_TRUE(button->isVisible());
    // The stored rate of 25 joins the list in its place.
    EXPECT_EQ(fps_labels(bar), (QStringList{"15 fps", "24 fps", "25 fps", "30 fps", "48 fps", "60 fps",
                                            QString::fromUtf8("自定义帧率…")}));
    EXPECT_EQ(bar.parts().format->fps_button()->text(), "25 fps");
    EXPECT_EQ(bar.choices().current_fps(), 25);
    RecordToolbar again;
    // Only the store connects the two toolbars, so the second one starting in MP4 shows that the
    // switch was saved.
    EXPECT_EQ(again.choices().mode(), "mp4");
    EXPECT_EQ(again.parts().format->format_button()->text(), "MP4");

    QSignalSpy rates(&bar.choices(), &RecordChoices::fps_changed);
    emit bar.parts().format->fps_button()->option_selected(48);
    ASSERT_EQ(rates.count(), 1);
    EXPECT_EQ(rates.at(0).at(0).toInt(), 48);
    EXPECT_EQ(bar.choices().video().fps, 48);
    // The temporary toolbar is built from the store and gone at the end of the line; it stands for
    // the next time the recorder is opened.
    EXPECT_EQ(RecordToolbar().choices().video().fps, 48);
    EXPECT_EQ(bar.choices().gif_fps(), RecordToolbar().choices().gif_fps()); // the GIF rate is left alone

    emit bar.parts().format->format_button()->option_selected(QStringLiteral("gif"));
    EXPECT_EQ(bar.choices().current_fps(), bar.choices().gif_fps());
    // The custom entry belongs to the video rates; the GIF list has fixed choices.
    EXPECT_FALSE(fps_labels(bar).contains(QString::fromUtf8("自定义帧率…")));
}

TEST_F(RecordToolbarVideo, CustomRateDialogCancelledKeepsTheRateAndAcceptedAppliesIt)
{
    store_->store()->setValue("app/recording_format", "mp4");
    RecordToolbar bar;
    bar.show();
    // An invalid QVariant is the value of the custom entry, and it opens the dialog instead of
    // setting a rate.
    emit bar.parts().format->fps_button()->option_selected(QVariant());
    ASSERT_NE(bar.parts().format->custom_fps_dialog(), nullptr);
    // The button keeps the old rate while the dialog is open, so a cancel has nothing to undo.
    EXPECT_EQ(bar.parts().format->fps_button()->text(), "25 fps");
    bar.parts().format->custom_fps_dialog()->reject();
    ASSERT_TRUE(test::wait_until([&] { return bar.parts().format->custom_fps_dialog() == nullptr; }));
    EXPECT_EQ(bar.choices().video().fps, 25);

    QSignalSpy rates(&bar.choices(), &RecordChoices::fps_changed);
    emit bar.parts().format->fps_button()->option_selected(QVariant());
    ASSERT_NE(bar.parts().format->custom_fps_dialog(), nullptr);
    // 12 is not in the list of rates, and it has to be taken as it is and shown on the button.
    bar.parts().format->custom_fps_dialog()->setIntValue(12);
    bar.parts().format->custom_fps_dialog()->accept();
    ASSERT_EQ(rates.count(), 1);
    EXPECT_EQ(bar.choices().video().fps, 12);
    EXPECT_EQ(bar.parts().format->fps_button()->text(), "12 fps");
}

TEST_F(RecordToolbarVideo, AudioAndCursorChoicesAreSavedAndShown)
{
    store_->store()->setValue("app/recording_format", "mp4");
    RecordToolbar bar;
    bar.show();
    EXPECT_TRUE(bar.parts().audio->cursor_button()->isChecked());
    bar.parts().audio->cursor_button()->click();
    EXPECT_FALSE(bar.choices().video().record_cursor);
    EXPECT_FALSE(RecordToolbar().choices().video().record_cursor);
    // Grabbed while the sound is on, as the picture to compare with after it is switched off.
    const QImage audio_on = bar.parts().audio->audio_button()->grab().toImage();
    bar.parts().audio->audio_button()->click();
    // The button is checkable, so a click would flip it by itself. Its mark has to keep following
    // the setting until the menu entry is triggered.
    EXPECT_TRUE(bar.parts().audio->audio_button()->isChecked()) << "the click alone changes nothing";
    ASSERT_NE(bar.open_menu(), nullptr);
    const QList<QAction*> actions = bar.open_menu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions.at(0)->isChecked());
    EXPECT_FALSE(actions.at(2)->isEnabled()); // the note that the microphone is not recorded
    actions.at(0)->trigger();
    EXPECT_FALSE(bar.choices().video().system_audio);
    EXPECT_FALSE(RecordToolbar().choices().video().system_audio);

    // On and off differ in the whole button's fill, not only in the strokes of its icon.
    EXPECT_FALSE(bar.parts().audio->audio_button()->isChecked());
    EXPECT_EQ(bar.parts().audio->audio_button()->toolTip(), QString::fromUtf8("录制系统声音：关"));
    const QImage audio_off = bar.parts().audio->audio_button()->grab().toImage();
    // Equal sizes are needed before the two pictures are read pixel by pixel with the same
    // coordinates.
    ASSERT_EQ(audio_on.size(), audio_off.size());
    int differing = 0;
    for (int y = 0; y < audio_on.height(); ++y)
        for (int x = 0; x < audio_on.width(); ++x)
            differing += audio_on.pixel(x, y) != audio_off.pixel(x, y) ? 1 : 0;
    // More than half of the pixels have to differ: for a button of 40 by 40 that is over 800, far
    // more than the strokes of an icon would change.
    EXPECT_GT(differing, audio_on.width() * audio_on.height() / 2);
}

TEST_F(RecordToolbarVideo, VideoSettingsDialogPairsPresetsWithTheRateAndStoresTheRecord)
{
    store_->store()->setValue("app/recording_format", "mp4");
    RecordToolbar bar;
    bar.show();
    bar.parts().video->video_button()->click();
    QDialog* dialog = bar.parts().video->video_dialog();
    ASSERT_NE(dialog, nullptr);
    // The controls are found by type, which works as long as the dialog has a single one of each.
    // QSpinBox and QDoubleSpinBox are separate classes, so neither search finds the other.
    auto* presets = dialog->findChild<QComboBox*>();
    auto* mbps = dialog->findChild<QDoubleSpinBox*>();
    auto* fps = dialog->findChild<QSpinBox*>();
    ASSERT_TRUE(presets && mbps && fps);
    EXPECT_EQ(presets->currentText(), "4 Mbps");
    // 2.5 matches no preset, so the list moves to its custom entry; choosing a preset below sets
    // the rate in the other direction.
    mbps->setValue(2.5);
    EXPECT_EQ(presets->currentIndex(), 4); // the custom entry
    presets->setCurrentIndex(3);
    EXPECT_DOUBLE_EQ(mbps->value(), 8.0);
    mbps->setValue(2.5);
    fps->setValue(50);
    QSignalSpy rates(&bar.choices(), &RecordChoices::fps_changed);
    dialog->accept();
    // Bitrate and frame rate change together in one accept, and the frame rate is announced once.
    ASSERT_EQ(rates.count(), 1);
    EXPECT_EQ(bar.choices().video().fps, 50);
    // The dialog works in Mbps and the settings in bits per second: 2.5 * 1000000 = 2500000.
    EXPECT_EQ(bar.choices().video().bitrate, 2500000);
    EXPECT_EQ(RecordToolbar().choices().video().bitrate, bar.choices().video().bitrate);
    ASSERT_TRUE(test::wait_until([&] { return bar.parts().video->video_dialog() == nullptr; }));
}

// The frame is 300 by 200 with a gap of 12, centred along the side it is put on. When no side has
// room the function returns nothing and leaves the decision to its caller.
TEST(DialogPlacement, BesideTheRegionOnTheRoomiestSideThatFitsOrNowhere)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize frame(300, 200);
    struct Case {
        const char* name;
        QRect region;
        std::optional<QPoint> at;
    };
    // First case: x is 100 + 400 + 12 = 512, and y is the region's centre 249 less 100, the centre
    // being 249 because QRect counts its last pixel inclusively. Second: 1500 - 12 - 300 = 1188.
    // Third: 800 + 12 = 812, which ends at 1012 and fits into 1080.
    const Case cases[] = {
        {"room on every side: the right has most", QRect(100, 100, 400, 300), QPoint(512, 149)},
        {"against the right edge: the left", QRect(1500, 100, 420, 900), QPoint(1188, 449)},
        {"only a strip below", QRect(0, 0, 1920, 800), QPoint(809, 812)},
        {"the whole screen", screen, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QPoint> at = position_outside(frame, c.region, screen, 12);
        EXPECT_EQ(at, c.at);
        if (at) {
            // The region grown by the gap may touch the frame but not overlap it.
            EXPECT_FALSE(QRect(*at, frame).intersects(c.region.adjusted(-12, -12, 12, 12)));
        }
    }
}

TEST_F(RecordToolbarVideo, VideoSettingsDialogOpensOutsideTheRegionAndOffersOnlyWhatTheMachineHas)
{
    store_->store()->setValue("app/recording_format", "mp4");
    RecordToolbar bar;
    const QRect region(0, 0, 300, 250);
    bar.set_capture_rect(region);
    // The bar itself lies over the region, so a dialog placed next to its button would end up in
    // the recording.
    bar.move(region.topLeft() + QPoint(20, 20)); // over the region, as on a full-screen recording
    bar.show();
    bar.parts().video->video_button()->click();
    QDialog* dialog = bar.parts().video->video_dialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::wait_until([&] { return dialog->isVisible(); }));
    EXPECT_FALSE(dialog->frameGeometry().intersects(region))
        << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y();
    QCheckBox* hardware = nullptr;
    // The dialog may have several check boxes, so the one for the hardware encoder is picked by
    // its text.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->text() == QString::fromUtf8("优先使用硬件编码（不可用时使用系统软件编码）"))
            hardware = box;
    ASSERT_NE(hardware, nullptr);
    // The expectation is taken from the machine the test runs on, so it holds with and without a
    // hardware encoder.
    EXPECT_EQ(hardware->isVisible(), VideoRecorder::hardware_encoder_available());
    dialog->reject();
}

TEST_F(RecordToolbarVideo, PauseWaitsForTheConfirmationAndTheSavedRowReplacesTheControls)
{
    store_->store()->setValue("app/recording_format", "mp4");
    RecordToolbar bar;
    bar.show();
    // The state is set directly; no recorder is behind this toolbar, so nothing but the test can
    // confirm the pause.
    bar.parts().state->show_recording();
    QSignalSpy pauses(bar.parts().state.get(), &RecordStateControls::pause_toggled);
    bar.parts().state->pause_button()->click();
    ASSERT_EQ(pauses.count(), 1);
    EXPECT_TRUE(pauses.at(0).at(0).toBool());
    // The click is only a request. The button stays unpaused until set_paused() is called, and
    // then the next click asks for the opposite, false.
    EXPECT_FALSE(bar.parts().state->paused()); // until the window confirms it
    bar.parts().state->set_paused(true);
    bar.parts().state->pause_button()->click();
    EXPECT_FALSE(pauses.at(1).at(0).toBool());

    bar.reset_idle();
    bar.parts().saved->show_video_saved("/tmp/clip.mp4");
    EXPECT_TRUE(bar.parts().saved->row()->isVisible());
    EXPECT_FALSE(bar.parts().state->record_button()->isVisible());
    QSignalSpy copy(bar.parts().saved.get(), &RecordSavedRow::video_copy_requested);
    QSignalSpy rerecord(bar.parts().saved.get(), &RecordSavedRow::video_rerecord_requested);
    bar.parts().saved->buttons().at(2)->click();
    bar.parts().saved->buttons().at(3)->click();
    EXPECT_EQ(copy.count(), 1);
    EXPECT_EQ(rerecord.count(), 1);
    // The copied mark belongs to one file: showing another saved video has to bring the normal
    // label back.
    bar.parts().saved->show_copied();
    EXPECT_EQ(bar.parts().saved->buttons().at(2)->text(), QString::fromUtf8("已复制"));
    bar.parts().saved->show_video_saved("/tmp/other.mp4");
    EXPECT_EQ(bar.parts().saved->buttons().at(2)->text(), QString::fromUtf8("复制文件"));
    bar.reset_idle();
    EXPECT_FALSE(bar.parts().saved->row()->isVisible());
    EXPECT_TRUE(bar.parts().state->record_button()->isVisible());
}

// The toolbar's texts are asked in the context the translation files hold them in, so none is
// found by the translator falling back to whichever other context holds the same source: the
// saved row's re-record button reads as the playback toolbar's does, from its own context.
TEST_F(RecordToolbarVideo, EveryTextIsAskedInTheContextOfItsTranslation)
{
    // The language is global to the process, so it is remembered here and put back at the end.
    const QString language = current_language_code();
    struct Case {
        const char* language;
        const char* start;
        const char* record_again;
    };
    const Case cases[] = {
        {"en", "Start recording", "Re-record"},
        {"ja", "録画を開始", "録り直す"},
    };
    store_->store()->setValue("app/recording_format", "mp4");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(set_language(QString::fromLatin1(c.language)));
        test::AskedTexts asked;
        // Qt asks the translator installed last first, so this one sees each text before the real
        // translation answers.
        QCoreApplication::installTranslator(&asked);
        {
            // The bar is taken through recording, paused, idle and saved, because some texts are
            // asked for only when their state is shown.
            RecordToolbar bar;
            EXPECT_EQ(bar.parts().state->record_button()->toolTip().toStdString(), c.start);
            bar.parts().state->show_recording();
            bar.parts().state->set_paused(true);
            bar.reset_idle();
            bar.parts().saved->show_video_saved("/tmp/clip.mp4");
            bar.parts().saved->show_copied();
            EXPECT_EQ(bar.parts().saved->buttons().at(3)->text().toStdString(), c.record_again);
        }
        QCoreApplication::removeTranslator(&asked);
        const int translated = test::expect_asked_where_held(asked, QString::fromLatin1(c.language));
        // A minimum, so that a run in which hardly any text was asked for does not count as a
        // success.
        EXPECT_GT(translated, 10);
    }
    set_language(supported_languages().contains(language) ? language : QStringLiteral("zh"));
}

// The first and the last column of a picture that holds dark ink (the toolbar's slate text on its
// light card); (-1, -1) for none.
std::pair<int, int> ink_columns(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::pair<int, int> ink{-1, -1};
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 150) {
                // The first column is set once and the last one moves along with each column that
                // has ink: text from column 5 to 40 gives (5, 40). One dark pixel settles a
                // column, hence the break.
                ink.first = ink.first < 0 ? x : ink.first;
                ink.second = x;
                break;
            }
    return ink;
}

// The status shown while a video is prepared is never clipped, whatever the scale and language,
// and the bar shrinks back once the time takes its place.
TEST_F(RecordToolbarVideo, TheStatusLabelFitsItsTextAtEveryScale)
{
    const QString language = current_language_code();
    store_->store()->setValue("app/recording_format", "mp4");
    for (const char* code : {"en", "ja", "zh"}) {
        ASSERT_TRUE(set_language(QString::fromLatin1(code)));
        for (const int percent : {100, 125, 150, 200}) {
            SCOPED_TRACE(std::string(code) + " at " + std::to_string(percent) + " %");
            // The scale is set before the bar is built, so its fonts and sizes are made for it.
            UIScaleManager::instance()->set_percent(percent);
            RecordToolbar bar;
            bar.show();
            QPushButton* label = bar.parts().state->time_button();
            const int idle_width = bar.width();
            // After the countdown's shorter text, as a delayed start shows them.
            bar.show_status(velqa::tr("倒计时 {seconds}", "GifRecordWindow").replace("{seconds}", "1"), false);
            // The shorter text has to be laid out and painted first. Otherwise the label could
            // take the longer text's size at once, and growing from one to the other would go
            // untested.
            ASSERT_TRUE(test::wait_painted(&bar));
            bar.show_status(velqa::tr("正在准备…", "GifRecordWindow"), false);
            // A window takes its new size once the display has answered.
            EXPECT_TRUE(QTest::qWaitFor([&] { return label->width() >= label->sizeHint().width(); }, 5000))
                << label->text().toStdString() << " in " << label->width() << " of " << label->sizeHint().width();
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
            // And in its pixels: the ink of the text spans the whole text, clear of both edges.
            const QImage painted = test::painted_grab(&bar).copy(
                label->geometry().translated(label->parentWidget()->mapTo(&bar, QPoint())));
            const std::pair<int, int> ink = ink_columns(painted);
            // The tight rectangle measures the glyphs without the space around them, which is what
            // the ink can be compared with. Two pixels are allowed for faint edges above the
            // darkness limit.
            const int whole = label->fontMetrics().tightBoundingRect(label->text()).width();
            // Ink in the very first or last column would mean that the text is cut at that edge.
            EXPECT_GT(ink.first, 0);
            EXPECT_LT(ink.second, painted.width() - 1);
            EXPECT_GE(ink.second - ink.first + 1, whole - 2)
                << "ink " << ink.first << ".." << ink.second << " of " << whole;
            bar.parts().state->show_recording();
            // The bar must return to exactly its idle width; a status that left it wider would
            // fail here.
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar.width() == idle_width; }, 5000))
                << bar.width() << " of " << idle_width;
        }
    }
    UIScaleManager::instance()->set_percent(100);
    set_language(supported_languages().contains(language) ? language : QStringLiteral("zh"));
}

// The most a pixel of the picture stands out in lightness from its top-left one (the card).
int ink_contrast(const QImage& picture)
{
    // The corner pixel stands for the card, so a picture in a single colour gives 0, and both
    // darker and lighter ink count, as the two themes need.
    const int card = picture.pixelColor(0, 0).lightness();
    int most = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            most = std::max(most, std::abs(picture.pixelColor(x, y).lightness() - card));
    return most;
}

// The drag handle is drawn in the bar's ink in either theme, as the buttons beside it are: the
// icon set's slate glyph alone all but vanished on the dark card.
TEST(RecordToolbar, TheDragHandleStandsOutOfTheCardInEitherTheme)
{
    settings();
    // Static, because the theme manager outlives the test and was given the address of this
    // object.
    static test::MemoryKitSettings kit;
    UIThemeManager::instance()->init(&kit, qApp);
    for (const char* theme : {"light", "dark"}) {
        SCOPED_TRACE(theme);
        UIThemeManager::instance()->set_mode(theme, false);
        RecordToolbar bar;
        bar.show();
        const QImage painted = test::painted_grab(&bar);
        ASSERT_FALSE(painted.isNull());
        const auto picture_of = [&](const QWidget* part) {
            const qreal ratio = painted.devicePixelRatio();
            const QRect at(part->mapTo(&bar, QPoint()), part->size());
            // The grab is in device pixels while widget positions are logical. At a ratio of 2, a
            // button of 30 by 30 at (10, 5) is cut out as 60 by 60 at (20, 10).
            return painted.copy(QRect((QPointF(at.topLeft()) * ratio).toPoint(), (QSizeF(at.size()) * ratio).toSize()));
        };
        const int handle = ink_contrast(picture_of(bar.parts().drag->handle()));
        const int pen = ink_contrast(picture_of(bar.parts().drawing->tool_button("pen")));
        // The pen is the reference for the handle, so it has to stand out by itself first; two
        // equally faint icons would otherwise pass the next check.
        EXPECT_GT(pen, 100) << "the pen button's ink";
        EXPECT_GT(handle, pen / 2) << "the handle's ink " << handle << " beside the pen's " << pen;
    }
    // The theme is shared by the whole process and goes back to light for later tests.
    UIThemeManager::instance()->set_mode("light", false);
}

// A menu the toolbar opens is one of its windows, kept out of the recording with it; a menu of a
// button elsewhere is not.
TEST(RecordToolbar, ItsMenusAreTrackedWithItsWindows)
{
    settings();
    RecordToolbar bar;
    bar.show();
    ClickMenuButton* format = bar.parts().format->format_button();
    format->show_menu();
    ASSERT_NE(format->open_menu(), nullptr);
    // The attribute serves as the mark of a menu the toolbar has taken in; the button under a
    // plain widget at the end shows that a menu does not have it by itself.
    EXPECT_TRUE(format->open_menu()->testAttribute(Qt::WA_AlwaysShowToolTips));
    format->open_menu()->close();
    bar.parts().state->time_button()->click();
    // The time button's menu is reached through the bar and not through the button, and it has to
    // carry the same mark.
    ASSERT_NE(bar.open_menu(), nullptr);
    EXPECT_TRUE(bar.open_menu()->testAttribute(Qt::WA_AlwaysShowToolTips));
    bar.open_menu()->close();

    QWidget elsewhere;
    ClickMenuButton button({{QStringLiteral("A"), 1}}, 0, &elsewhere);
    elsewhere.show();
    button.show_menu();
    ASSERT_NE(button.open_menu(), nullptr);
    EXPECT_FALSE(button.open_menu()->testAttribute(Qt::WA_AlwaysShowToolTips));
    button.open_menu()->close();
}

TEST(RecordToolbar, PanelsGoBesideTheToolbarAndStayOnTheScreen)
{
    const QRect screen(0, 0, 1000, 800); // bottom 799
    const QSize bar(400, 40), panel(200, 300);
    struct Case {
        QPoint at;
        bool below;
        QPoint expected;
    };
    // The panel is centred on the bar, 100 + 200 - 100 = 200, with a gap of 4: 100 + 40 + 4 = 144
    // below and 500 - 300 - 4 = 196 above. In the last case x would be 1000 and is held to 799, so
    // that the panel ends at the screen's right edge, 999.
    const Case cases[] = {
        {{100, 100}, true, {200, 144}},  {{100, 500}, false, {200, 196}},
        {{100, 600}, true, {200, 296}},  // no room below: above
        {{100, 200}, false, {200, 244}}, // no room above: below
        {{900, 100}, true, {799, 144}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordToolPanels::panel_position(c.at, bar, panel, c.below, screen), c.expected)
            << c.at.x() << "," << c.at.y();
    // Fits neither side: the screen's bottom when below is preferred, else its top.
    EXPECT_EQ(RecordToolPanels::panel_position({100, 300}, bar, QSize(200, 500), true, screen).y(), 299);
    // Above would start at 300 - 500 - 4, off the screen, and below would end past it. The panel
    // then covers part of the bar: at 799 - 500 = 299 when below is preferred, at 0 here.
    EXPECT_EQ(RecordToolPanels::panel_position({100, 300}, bar, QSize(200, 500), false, screen).y(), 0);
}

// The order of preference is below, above, beside and inside. The extra height is room kept free
// under the bar for its panels, and "below" tells which way those panels should open.
TEST(GifRecordWindow, TheToolbarGoesBelowAboveBesideOrInsideTheRegion)
{
    const QRect screen(0, 0, 1920, 1080);
    const QRect available(0, 0, 1920, 1040);
    const QSize bar(400, 40);
    struct Case {
        QRect region;
        int extra;
        QPoint position;
        bool below;
    };
    // Centred x is 600 + 150 - 200 = 550. With 600 extra the bar would need 503 + 40 + 600 = 1143,
    // past 1040, so it goes to 300 - 40 - 4 = 256. The left side is taken at 500 - 400 - 4 = 96
    // although the right would have room too. Inside, y is 1039 - 10 - 40 = 989.
    const Case cases[] = {
        {{600, 300, 300, 200}, 0, {550, 503}, true},    // below: bottom 499 + 4
        {{600, 900, 300, 150}, 0, {550, 856}, false},   // above: 900 - 40 - 4
        {{600, 300, 300, 200}, 600, {550, 256}, false}, // the tallest panel would not fit below
        {{0, 300, 200, 200}, 0, {0, 503}, true},        // centred x clamped to the screen's left edge
        {{500, 0, 900, 1080}, 0, {96, 520}, false},     // beside, on the left
        {{0, 0, 1920, 1080}, 0, {760, 989}, false},     // inside: 10 above the available bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.region.x() << "," << c.region.y() << " " << c.region.width() << "x"
                                        << c.region.height());
        const auto place = GifRecordWindow::toolbar_placement(c.region, bar, c.extra, screen, available);
        EXPECT_EQ(place.position, c.position);
        EXPECT_EQ(place.below, c.below);
    }
}

TEST(PlaybackController, ExportNamesTakeTheFirstFreeSuffix)
{
    QTemporaryDir dir;
    const QString base = QStringLiteral("velqa_gif_20261217_070000");
    EXPECT_EQ(first_free_gif_path(dir.path(), base), QDir::toNativeSeparators(dir.filePath(base + ".gif")));
    // Each name is taken by creating an empty file. With the plain name and _1 both gone, the
    // search has to go on to _2.
    for (const QString& taken : {base + ".gif", base + "_1.gif"}) {
        QFile file(dir.filePath(taken));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(first_free_gif_path(dir.path(), base), QDir::toNativeSeparators(dir.filePath(base + "_2.gif")));
}

TEST(PlaybackController, ASecondCopyWithinTheSameSecondTakesTheSuffixOne)
{
    QTemporaryDir dir;
    settings()->set_screenshot_save_path(dir.path());
    PlaybackController controller;
    // The name is a date of eight digits and a time of six, so two exports within one second would
    // get the same name without a suffix.
    const QRegularExpression name(QStringLiteral("^velqa_gif_\\d{8}_\\d{6}\\.gif$"));
    // Tried again only when the clock turned a second between the two names.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString first = controller.default_export_path();
        EXPECT_TRUE(name.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
        // The first file has to exist on disk, since a name counts as taken by its file and not by
        // having been handed out before.
        QFile file(first);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        const QString second = controller.default_export_path();
        // The last four characters are ".gif"; what remains is the part both names share when they
        // fall in the same second.
        const QString stem = first.chopped(4);
        // A different stem means the clock moved on between the calls. That pair says nothing
        // about the suffix, so the test tries again.
        if (!second.startsWith(stem))
            continue;
        EXPECT_EQ(second, stem + QStringLiteral("_1.gif"));
        return;
    }
    FAIL() << "the clock turned a second between every pair of names";
}

} // namespace
} // namespace velqa
