// The wizard's shared bases, its demonstrations at fixed times of the manual clock, and what
// each page shows and writes, read back by a second reader of the settings file.
#include "tests/welcome/wizard_fixture.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "platform/fake/fake_integration.h"
#include "settings/data_location.h"
#include "tests/support/desktop_entry_check.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/ui_theme_tokens.h"
#include "welcome/demo_kit.h"
#include "welcome/finish_page.h"
#include "welcome/fireworks.h"
#include "welcome/hotkey_page.h"
#include "welcome/hotkey_scene.h"
#include "welcome/mouse_shortcut_page.h"
#include "welcome/storage_page.h"
#include "welcome/storage_scene.h"
#include "welcome/tray_demo.h"
#include "welcome/wizard_theme.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextLayout>
#include <QVBoxLayout>

#include <atomic>

namespace velqa::test {
namespace {

using welcome_demo::LoopingDemo;

// ---- colours and helpers -------------------------------------------------------------------

TEST(WizardThemeTable, DerivedColoursFollowTheTokenSets)
{
    // A member pointer lets one loop read the same field from both themes, so a new colour needs
    // only a new row here.
    struct Case {
        const char* field;
        QString WizardTheme::*member;
        const char* light;
        const char* dark;
    };
    const Case cases[] = {
        {"surface", &WizardTheme::surface, "#f9f9f9", "#282828"},
        {"card", &WizardTheme::card, "#fdfdfd", "#333333"},
        {"card_border", &WizardTheme::card_border, "#eeeeee", "#2e2e2e"},
        {"frame_border", &WizardTheme::frame_border, "#ebebeb", "#373737"},
        {"separator", &WizardTheme::separator, "#ebebeb", "#3a3a3a"},
        {"text", &WizardTheme::text, "#1a1a1a", "#ffffff"},
        {"text_muted", &WizardTheme::text_muted, "#626262", "#d1d1d1"},
        {"text_soft", &WizardTheme::text_soft, "#9f9f9f", "#767676"},
        {"step_idle", &WizardTheme::step_idle, "#c8c8c8", "#535353"},
        {"accent", &WizardTheme::accent, "#6F8FAB", "#6F8FAB"},
        {"accent_alt", &WizardTheme::accent_alt, "#627F99", "#627F99"},
        {"accent_tint", &WizardTheme::accent_tint, "#e0e6eb", "#33383d"},
    };
    // The flag has to match the token set: false goes with the light tokens, true with the dark
    // ones.
    const WizardTheme light = WizardTheme::from_tokens(UIThemeTokens::light(), false);
    const WizardTheme dark = WizardTheme::from_tokens(UIThemeTokens::dark(), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(light.*c.member, QString::fromLatin1(c.light));
        EXPECT_EQ(dark.*c.member, QString::fromLatin1(c.dark));
    }
}

// Forms with capitals beyond the first letter are rewritten, wherever they stand and however often
// they occur. The all-lower-case form is left alone, and so is text without the name.
TEST(ProductName, EveryWrittenFormBecomesTheDisplayName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"欢迎使用VELQA", "欢迎使用Velqa"},
        {"VelQa and VeLqa", "Velqa and Velqa"},
        {"no name here", "no name here"},
        {"velqa stays", "velqa stays"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalize_product_name(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

class Bases : public WizardFixture {};

// Checks the styling helpers on bare widgets, without a page. The colours expected are those of
// the light theme, such as `#e0e6eb` for the tint of a current row.
TEST_F(Bases, TextStylesRowsAndCardsFollowTheirRoles)
{
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    QLabel accent;
    set_welcome_text_style(&accent, QStringLiteral("accent"), 20, 700);
    EXPECT_TRUE(accent.styleSheet().contains(QStringLiteral("font-size: 20px"))) << accent.styleSheet().toStdString();
    EXPECT_TRUE(accent.styleSheet().contains(QStringLiteral("#6F8FAB")));
    // This label was never given a role through `set_welcome_text_style`, so applying the style
    // again must leave its own sheet untouched.
    QLabel plain;
    plain.setStyleSheet(QStringLiteral("color: red;"));
    apply_welcome_text_style(&plain);
    EXPECT_EQ(plain.styleSheet(), QStringLiteral("color: red;"));

    // `add_list_row` returns the row's label; the row itself is the label's parent widget. The
    // last argument marks the first row, which gets no separator. With the first row at layout
    // index 0, the separator sits at 1 and the second row at 2.
    QLabel* first = add_list_row(layout, QStringLiteral("one"), new QWidget, true);
    QLabel* second = add_list_row(layout, QStringLiteral("two"), new QWidget, false);
    const QList<QFrame*> separators = holder.findChildren<QFrame*>(QStringLiteral("ListSeparator"));
    ASSERT_EQ(separators.size(), 1) << "only the later row has a line above it";
    EXPECT_EQ(layout->indexOf(separators.first()), layout->indexOf(second->parentWidget()) - 1);
    set_list_row_current(first, true);
    EXPECT_TRUE(first->parentWidget()->styleSheet().contains(QStringLiteral("#e0e6eb")));
    EXPECT_TRUE(first->styleSheet().contains(QStringLiteral("font-weight: 600")));
    // Clearing the mark has to undo both halves of it, the tinted background and the heavier font
    // weight.
    set_list_row_current(first, false);
    EXPECT_TRUE(first->parentWidget()->styleSheet().contains(QStringLiteral("transparent")));
    EXPECT_TRUE(first->styleSheet().contains(QStringLiteral("font-weight: 500")));
}

// The page is built in the light theme and must follow the switch while it lives, without being
// built again.
TEST_F(Bases, AThemeSwitchRecoloursPageAndCards)
{
    StoragePage page(*settings);
    EXPECT_TRUE(page.styleSheet().contains(QStringLiteral("#f9f9f9")));
    EXPECT_TRUE(page.save_row->styleSheet().contains(QStringLiteral("#fdfdfd")));
    UIThemeManager::instance()->set_mode(QStringLiteral("dark"), false);
    EXPECT_TRUE(page.styleSheet().contains(QStringLiteral("#282828")));
    // The row that belongs to the demonstration's present scene carries the accent tint instead of
    // the card colour, so either is accepted here. The clipboard row is not the current one at the
    // start, which is why it alone must show the plain card colour afterwards.
    for (QWidget* row : {page.save_row, page.clipboard_row, page.location_row})
        EXPECT_TRUE(row->styleSheet().contains(QStringLiteral("#333333")) ||
                    row->styleSheet().contains(WizardTheme::current().accent_tint));
    EXPECT_TRUE(page.clipboard_row->styleSheet().contains(QStringLiteral("#333333")));
}

// Japanese wraps between words: at no width that holds a word does a line of the welcome
// subtitle end inside one of its words ("文字" and "認識", "クリップ" and "ボード"), and the text
// reads as its translation. Chinese keeps its breaks between characters.
TEST_F(Bases, JapaneseTextsWrapBetweenWordsOnly)
{
    const char* source = "截图、文字识别、钉图、录屏、屏幕标注、剪贴板和翻译，一站搞定";
    // U+2060, the word joiner: it has no width and forbids a line break where it stands.
    // `welcome_tr` puts it into Japanese text, so it has to be removed before the text is compared
    // with the translation.
    const QString joiner(QChar(0x2060));
    set_language(QStringLiteral("ja"));
    const QString shown = welcome_tr(source);
    const QString translation = tr(source, "WelcomeWizard");
    // Back to Chinese before the checks: the second one calls `welcome_tr` again and expects no
    // joiner in this language.
    set_language(QStringLiteral("zh"));
    EXPECT_EQ(QString(shown).remove(joiner), translation);
    EXPECT_FALSE(welcome_tr(source).contains(joiner));
    const QStringList words = {QStringLiteral("文字"), QStringLiteral("認識"), QStringLiteral("クリップ"),
                               QStringLiteral("ボード"), QStringLiteral("ひとつ")};
    // If the translation were reworded and lost one of these words, the search below would find
    // nothing to cut and pass without testing anything; this stops the test first.
    for (const QString& word : words)
        ASSERT_TRUE(translation.contains(word)) << word.toStdString();

    QLabel label;
    // The label only supplies the font. A style sheet reaches `font()` when the widget is
    // polished, and this one is never shown, so `ensurePolished` is called by hand; otherwise the
    // widths would be measured in another font.
    set_welcome_text_style(&label, QStringLiteral("muted"), 13, 400);
    label.ensurePolished();
    QStringList cuts;
    // From the width of the widest word of the text up: a narrower line cuts a word anyway.
    for (int width = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("スクリーンショット、")); width <= 700;
         width += 4) {
        QTextLayout layout(shown, label.font());
        QTextOption option;
        // `WordWrap` breaks only where the text allows it, so the joiners decide where lines end.
        // A mode that may break anywhere would cut words at narrow widths regardless.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        // Starts at 1 because the first line begins at the start of the text, which is no break.
        for (int i = 1; i < layout.lineCount(); ++i) {
            // `textStart` counts the joiners too. Dropping them from the text before the break
            // gives the position in the plain translation: a line that starts at 12 with 3 joiners
            // before it starts at 9 there.
            const qsizetype at = QString(shown.left(layout.lineAt(i).textStart())).remove(joiner).size();
            for (const QString& word : words)
                for (qsizetype k = translation.indexOf(word); k >= 0; k = translation.indexOf(word, k + 1))
                    if (at > k && at < k + word.size())
                        cuts << QStringLiteral("%1 at %2 px").arg(word).arg(width);
        }
    }
    EXPECT_TRUE(cuts.isEmpty()) << cuts.join(QStringLiteral(", ")).toStdString();
}

// An empty subtitle creates no label at all rather than an empty one, so code that uses
// `subtitle_label` has to allow for null.
TEST_F(Bases, APageWithoutSubtitleHasOnlyItsTitle)
{
    class Bare : public BasePage {
      public:
        Bare() : BasePage(QStringLiteral("Title"), QString()) { build_body(); }
    } page;
    ASSERT_NE(page.title_label, nullptr);
    EXPECT_EQ(page.subtitle_label, nullptr);
}

// ---- the loop and its timing -------------------------------------------------------------

TEST_F(Bases, LoopLengthsBelowTwoGiveAOneMillisecondLoop)
{
    // Lengths of 0 and below are raised to 1, which keeps the wrap-around from dividing by zero.
    // In a loop of 1 ms the only position is 0, so a tick leads back to it.
    for (const int length : {0, 1, -5}) {
        LoopingDemo demo(length, nullptr);
        EXPECT_EQ(demo.duration_ms(), 1) << length;
        demo.tick();
        EXPECT_EQ(demo.elapsed_ms(), 0) << length;
    }
    LoopingDemo demo(9000, nullptr);
    demo.set_elapsed(5000);
    // The position is wrapped into the new length, not reset: 5000 modulo 2600 is 2400. One tick
    // then adds 30 ms.
    demo.set_duration(2600);
    EXPECT_EQ(demo.elapsed_ms(), 2400) << "a new length keeps the phase";
    demo.tick();
    EXPECT_EQ(demo.elapsed_ms(), 2430);
}

TEST(DemoTiming, ProgressAndEnvelopeEdges)
{
    // With equal start and end there is no span to divide by, so progress becomes a step: 0 before
    // 300, 1 from 300 on. Otherwise it is linear and clamped: 150 between 100 and 200 gives 0.5,
    // while 50 and 250 give 0 and 1.
    EXPECT_EQ(welcome_demo::progress(299, 300, 300), 0.0);
    EXPECT_EQ(welcome_demo::progress(300, 300, 300), 1.0);
    EXPECT_EQ(welcome_demo::progress(150, 100, 200), 0.5);
    EXPECT_EQ(welcome_demo::progress(50, 100, 200), 0.0);
    EXPECT_EQ(welcome_demo::progress(250, 100, 200), 1.0);
}

// The envelope is taken at the first millisecond, in the middle and at the last millisecond of a
// 5600 ms loop. At both ends it rests on 0.05, so a demonstration never fades out completely.
TEST_F(Bases, TheEnvelopeNeverFallsBelowItsFloor)
{
    LoopingDemo demo(5600, nullptr);
    EXPECT_DOUBLE_EQ(demo.envelope(300, 500), 0.05);
    demo.set_elapsed(2000);
    EXPECT_DOUBLE_EQ(demo.envelope(300, 500), 1.0);
    demo.set_elapsed(5599);
    EXPECT_DOUBLE_EQ(demo.envelope(300, 500), 0.05);
}

TEST_F(Bases, TheTimerRunsOnlyWhileShownAndNotOnTheManualClock)
{
    // The clock mode belongs to no single demonstration but to all of them. This test needs the
    // real timer for its first half and returns to the manual clock for the second.
    welcome_demo::set_manual_clock(false);
    LoopingDemo demo(6400, nullptr);
    demo.resize(40, 40);
    demo.show();
    EXPECT_TRUE(demo.timer_running());
    ASSERT_TRUE(wait_until([&] { return demo.elapsed_ms() > 0; }));
    demo.hide();
    EXPECT_FALSE(demo.timer_running());
    // Read after `hide`, when the timer has stopped, so the value can no longer move before it is
    // compared below.
    const int stopped_at = demo.elapsed_ms();
    welcome_demo::set_manual_clock(true);
    demo.show();
    EXPECT_FALSE(demo.timer_running());
    EXPECT_EQ(demo.elapsed_ms(), stopped_at) << "a demonstration resumes where it stopped";
}

// Paints one moment of the capture on a clear image, so that any pixel with alpha must come from
// the drawing. It uses the current theme, which has to be set up before the call.
QImage paint_capture(int t)
{
    QImage image(240, 160, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    welcome_demo::draw_region_capture(p, WizardTheme::current(), QRectF(0, 0, 240, 160), t, -1);
    return image;
}

TEST_F(Bases, ARegionCaptureBeforeItsStartDrawsNothing)
{
    QImage blank(240, 160, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    // Images are compared by their pixels, so this also catches a single stray dot drawn before
    // the start.
    EXPECT_EQ(paint_capture(-1), blank);
    EXPECT_NE(paint_capture(0), blank) << "the pointer is there from the start";
    // At 0 the mask has no alpha yet: a pixel away from the pointer stays clear.
    EXPECT_EQ(qAlpha(paint_capture(0).pixel(10, 150)), 0);
    EXPECT_GT(qAlpha(paint_capture(400).pixel(10, 150)), 0);
}

TEST(Fireworks, RocketsFlyAtTheirTimesAndBurstTheSameEveryLoop)
{
    using welcome_demo::Fireworks;
    // At 0 only rocket 0 rises; rocket 7, launched at 5700 of the previous loop, still bursts
    // (and so does rocket 6 from 4900).
    EXPECT_EQ(Fireworks::rocket_time(0, 0), 0);
    // Rocket times wrap around the 6400 ms loop: rocket 7 starts at 5700, so at 0 it has been
    // under way for 0 - 5700 + 6400 = 700 ms. Rocket 6, from 4900, gives 1500 in the same way.
    EXPECT_EQ(Fireworks::rocket_time(7, 0), 700);
    EXPECT_EQ(Fireworks::rocket_time(6, 0), 1500);
    // Rockets 1 to 5 have finished both rise and burst by the start of the loop, so they draw
    // nothing.
    for (int i = 1; i < 6; ++i)
        EXPECT_GE(Fireworks::rocket_time(i, 0), Fireworks::RISE_MS + Fireworks::BURST_MS) << i;
    // Takes in rockets 6 and 7 as well: they may still burst at 0, but none of them may still be
    // rising.
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(Fireworks::rocket_time(i, 0) < Fireworks::RISE_MS) << i;
    // At 600 rocket 0 bursts at b ≈ 0.047, inside the white flash.
    const double b = double(Fireworks::rocket_time(0, 600) - Fireworks::RISE_MS) / Fireworks::BURST_MS;
    // `b` is the share of the burst that has passed, 0 when the rocket bursts and 1 when the
    // sparks are gone.
    EXPECT_NEAR(b, 0.047, 0.001);
    EXPECT_LT(b, 0.22);
    EXPECT_EQ(Fireworks::rocket_time(0, 2219), 2219);
    // At 2220 ms rocket 0 has used up its rise and its burst.
    EXPECT_EQ(Fireworks::rocket_time(0, 2220) >= Fireworks::RISE_MS + Fireworks::BURST_MS, true);
    // The spread of the sparks depends on the two arguments alone, with no generator state kept
    // between calls. That is what makes each loop, and each picture taken at a fixed time, come
    // out the same. The values lie in the range from 0 up to but not including 1.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(welcome_demo::burst_random(i, 8076478), welcome_demo::burst_random(i, 8076478));
        EXPECT_GE(welcome_demo::burst_random(i, 3258944), 0.0);
        EXPECT_LT(welcome_demo::burst_random(i, 3258944), 1.0);
    }
    EXPECT_NE(welcome_demo::burst_random(0, 8076478), welcome_demo::burst_random(1, 8076478));
}

// `frame_at` works out a frame from the time alone, so it can be tested without a widget. Both
// changes fall exactly on their millisecond: at 1800 the icon leaves the panel and is dragged, at
// 2700 it lies in its slot.
TEST(TrayDemo, FramesAroundTheDropFollowTheLoop)
{
    using welcome_demo::TrayDemo;
    const auto at_1799 = TrayDemo::frame_at(1799);
    const auto at_1800 = TrayDemo::frame_at(1800);
    const auto at_2699 = TrayDemo::frame_at(2699);
    const auto at_2700 = TrayDemo::frame_at(2700);
    EXPECT_TRUE(at_1799.icon_in_panel);
    EXPECT_FALSE(at_1799.icon_dragged);
    EXPECT_FALSE(at_1800.icon_in_panel);
    EXPECT_TRUE(at_1800.icon_dragged);
    EXPECT_TRUE(at_2699.button_highlighted);
    EXPECT_TRUE(at_2699.chevron_down);
    EXPECT_FALSE(at_2699.icon_in_slot);
    EXPECT_TRUE(at_2700.icon_in_slot);
    // The drop ends everything at once: in the frame where the icon appears in the slot, the
    // chevron, the highlight and the dragged icon are already gone.
    EXPECT_FALSE(at_2700.chevron_down);
    EXPECT_FALSE(at_2700.button_highlighted);
    EXPECT_FALSE(at_2700.icon_dragged);
}

// ---- hotkey page ---------------------------------------------------------------------------

class HotkeyPageTest : public WizardFixture {};

// The page edits only the first slot of each function's hotkeys. Saving must therefore carry the
// other slots over, and must leave a function alone when its new hotkey is a duplicate.
TEST_F(HotkeyPageTest, DuplicatesAreMarkedAndKeptWhileTheRestIsSavedWithItsSpareSlots)
{
    settings->set_global_hotkeys(QStringLiteral("clipboard"), {"ctrl+3", "alt+3", "", ""});
    settings->set_global_hotkeys(QStringLiteral("translation"), {"ctrl+4", "", "shift+f4", ""});
    HotkeyPage page(*settings);
    ASSERT_EQ(page.editors.size(), 5);
    // Editor 0 is the screenshot hotkey and editor 3 the translation one. Editors 1 and 2, for
    // `pin_clipboard` and `clipboard`, are given the same keys on purpose.
    page.editors[0]->setText(QStringLiteral("ctrl+shift+9"));
    page.editors[1]->setText(QStringLiteral("ctrl+shift+8"));
    page.editors[2]->setText(QStringLiteral("ctrl+shift+8"));
    page.editors[3]->setText(QStringLiteral("ctrl+shift+7"));
    // Both holders of the shared hotkey are marked, not just the one that was changed last.
    for (const int i : {1, 2})
        EXPECT_EQ(page.editors[i]->duplicate_error(), tr("This hotkey is assigned more than once.", "HotkeyEdit")) << i;
    EXPECT_TRUE(page.editors[0]->duplicate_error().isEmpty());
    page.save();
    EXPECT_EQ(stored("app/hotkey").toString(), QStringLiteral("ctrl+shift+9"));
    // The test never sets this function, so `ctrl+2` is its default. `value(0)` gives an empty
    // string for an empty list, so a lost entry shows as a failed comparison and not as a crash.
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("pin_clipboard")).value(0), QStringLiteral("ctrl+2"));
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("clipboard")).value(0), QStringLiteral("ctrl+3"));
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("clipboard")).value(1), QStringLiteral("alt+3"));
    // Only slot 0 changes, from `ctrl+4` to `ctrl+shift+7`. The empty slot 1 stays in place, so
    // that `shift+f4` keeps its position in slot 2.
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("translation")),
              (QStringList{"ctrl+shift+7", "", "shift+f4", ""}));
}

TEST_F(HotkeyPageTest, AnEmptyScreenshotHotkeyIsNotSaved)
{
    HotkeyPage page(*settings);
    // The value in force is read instead of written out here, so the test does not depend on what
    // the default is.
    const QString before = settings->global_hotkeys(QStringLiteral("screenshot")).value(0);
    page.editors[0]->setText(QString());
    page.save();
    EXPECT_EQ(settings->global_hotkeys(QStringLiteral("screenshot")).value(0), before);
}

TEST_F(HotkeyPageTest, TheSceneCyclesThroughSetFunctionsAndFollowsTheFocus)
{
    HotkeyPage page(*settings);
    auto* scene = qobject_cast<welcome_demo::HotkeyScene*>(page.illustration->demo.data());
    ASSERT_NE(scene, nullptr);
    // With no function set the loop keeps the length of one turn, 2600 ms, and -1 says that no
    // function is shown. With two set, further down, it is 2 × 2600 = 5200.
    for (HotkeyEdit* editor : page.editors)
        editor->setText(QString());
    EXPECT_TRUE(scene->sequence.isEmpty());
    EXPECT_EQ(scene->duration_ms(), 2600);
    EXPECT_EQ(scene->shown_index, -1);
    // Setting the text is enough to update the scene; nothing has to be saved. `shown_index` is
    // the editor's index, 2 here, and not the position in `sequence`, which would be 0.
    page.editors[2]->setText(QStringLiteral("ctrl+shift+3"));
    EXPECT_EQ(scene->sequence, QList<int>{2});
    EXPECT_EQ(scene->shown_index, 2);
    EXPECT_TRUE(page.row_labels[2]->parentWidget()->property("listRowCurrent").toBool());
    page.editors[0]->setText(QStringLiteral("ctrl+shift+1"));
    EXPECT_EQ(scene->duration_ms(), 5200);
    // Stands in for the focus: the index is set directly and one tick is run by hand, since no
    // timer runs on the manual clock. Editor 3 is still empty, so it is not in `sequence` and can
    // be shown only by being forced.
    scene->forced_index = 3;
    scene->on_tick(0, 0);
    EXPECT_EQ(scene->shown_index, 3) << "a focused editor shows its function even when empty";
    EXPECT_TRUE(page.row_labels[3]->parentWidget()->property("listRowCurrent").toBool());
    EXPECT_FALSE(page.row_labels[2]->parentWidget()->property("listRowCurrent").toBool());
}

// ---- mouse shortcut page -------------------------------------------------------------------

class MousePageTest : public WizardFixture {};

TEST_F(MousePageTest, TheDefaultsSaveOnlyThePinGesture)
{
    MouseShortcutPage page(*settings);
    EXPECT_TRUE(page.error_label->isHidden());
    page.save();
    for (const auto& [id, editor] : page.entries) {
        SCOPED_TRACE(id.toStdString());
        // Each action has its own key, `app/quick_capture_` followed by its id. A key that is
        // missing and one that holds an empty string both read as an empty string here, so either
        // counts as no gesture.
        EXPECT_EQ(stored(QStringLiteral("app/quick_capture_") + id).toString(),
                  id == QLatin1String("pin") ? QStringLiteral("win+dragleft") : QString());
    }
}

TEST_F(MousePageTest, ActionsSharingAGestureAreNamedAndKept)
{
    // The two actions start with different gestures of their own, so after saving a kept value can
    // be told from a default and from the shared gesture.
    settings->set_value(QStringLiteral("quick_capture_copy"), QStringLiteral("ctrl+dragleft"));
    settings->set_value(QStringLiteral("quick_capture_ocr"), QStringLiteral("alt+dragleft"));
    MouseShortcutPage page(*settings);
    const auto editor_of = [&](const char* id) {
        for (const auto& [key, editor] : page.entries)
            if (key == QLatin1String(id))
                return editor;
        // Both returns of the lambda must have one type for it to be deduced; a bare `nullptr`
        // would not match the pointer returned above.
        return static_cast<MouseBindingEditor*>(nullptr);
    };
    // The `ocr` gesture is changed before the `copy` one, yet the message names Screenshot first:
    // the names follow the page's order, not the order of the edits.
    editor_of("ocr")->set_binding(QStringLiteral("shift+dragright"));
    editor_of("copy")->set_binding(QStringLiteral("shift+dragright"));
    EXPECT_EQ(page.conflicting_actions(), (QSet<QString>{"copy", "ocr"}));
    EXPECT_EQ(page.error_label->text(), QStringLiteral("%1 用了同一个手势，重复的不会保存。")
                                            .arg(tr("Screenshot", "SettingsDialog") + QStringLiteral(" / ") +
                                                 tr("Region Text Recognition", "SettingsDialog")));
    EXPECT_FALSE(page.error_label->isHidden());
    // A third action joins the same group, and the text must grow with it.
    editor_of("edit")->set_binding(QStringLiteral("shift+dragright"));
    EXPECT_EQ(page.conflicting_actions().size(), 3);
    EXPECT_TRUE(page.error_label->text().contains(tr("Capture and Edit", "SettingsDialog")));
    page.save();
    // None of the actions that share the gesture wins: the earlier values stay in the file. The
    // `pin` action is not part of the conflict and is saved as usual.
    EXPECT_EQ(stored("app/quick_capture_copy").toString(), QStringLiteral("ctrl+dragleft"));
    EXPECT_EQ(stored("app/quick_capture_ocr").toString(), QStringLiteral("alt+dragleft"));
    EXPECT_EQ(stored("app/quick_capture_pin").toString(), QStringLiteral("win+dragleft"));
}

// ---- storage page --------------------------------------------------------------------------

class StoragePageTest : public WizardFixture {};

TEST_F(StoragePageTest, TheSaveFolderIsTrimmedAndARelativeOneNeitherStoredNorCreated)
{
    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    // A relative folder would be created under the current directory, so that is moved to a
    // temporary one where a stray `shots` can be found. The directory applies to the whole
    // process, and it is put back at the end, before `work` is deleted.
    QDir::setCurrent(work.path());
    StoragePage page(*settings);
    const QString wanted = QDir(dir.path()).filePath(QStringLiteral("captures"));
    page.save_path_edit->setText(QStringLiteral("  ") + wanted + QStringLiteral("  "));
    page.save();
    // The stored path may use the platform's own separators, while `wanted` uses forward slashes.
    EXPECT_EQ(QDir::fromNativeSeparators(settings->screenshot_save_path()), wanted);
    EXPECT_TRUE(QFileInfo(wanted).isDir());

    // A relative path is passed over as a whole: the folder saved before remains in the settings,
    // and no new one is made.
    page.save_path_edit->setText(QStringLiteral("shots"));
    page.save();
    EXPECT_EQ(QDir::fromNativeSeparators(settings->screenshot_save_path()), wanted);
    EXPECT_FALSE(QFileInfo::exists(QDir(work.path()).filePath(QStringLiteral("shots"))));
    QDir::setCurrent(previous);
}

TEST_F(StoragePageTest, AutoSaveOffDisablesTheFolderAndIsStored)
{
    StoragePage page(*settings);
    page.autosave_switch->setChecked(false);
    // The field and its button follow the switch at once, before anything is saved.
    EXPECT_FALSE(page.save_path_edit->isEnabled());
    EXPECT_FALSE(page.save_folder_button->isEnabled());
    page.save();
    EXPECT_EQ(stored("app/screenshot_save_enabled").toBool(), false);
}

TEST_F(StoragePageTest, TheSceneLightsTheRowOfEachScene)
{
    StoragePage page(*settings);
    auto* scene = qobject_cast<welcome_demo::StorageScene*>(page.illustration->demo.data());
    ASSERT_NE(scene, nullptr);
    // Each scene lasts 3000 ms and the loop 9000, so 9000 wraps to 0 and lights the first row
    // again.
    const std::pair<int, QWidget*> cases[] = {
        {0, page.save_row}, {3000, page.clipboard_row}, {6000, page.location_row}, {9000, page.save_row}};
    for (const auto& [time, row] : cases) {
        SCOPED_TRACE(time);
        scene->set_elapsed(time);
        // Looks at all three rows each time, so a row that stays lit from the scene before fails
        // as well.
        for (QWidget* each : {page.save_row, page.clipboard_row, page.location_row})
            EXPECT_EQ(each->property("welcomeRowCurrent").toBool(), each == row);
    }
}

TEST_F(StoragePageTest, AnUnwritableProgramFolderDisablesGreenMode)
{
    // Has to come first: the program folder is removed below, and that would take the settings
    // with it if they lived there.
    if (data_location().in_program_folder)
        GTEST_SKIP() << "the settings already live in the program folder";
    // A file where the program folder would be: nothing can be written there, even as root.
    const QString program = program_settings_dir();
    QDir(program).removeRecursively();
    QFile blocker(program);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Built only once the blocking file is in place, because the switch's state is checked
    // straight after construction.
    StoragePage page(*settings);
    EXPECT_FALSE(page.location_switch_available);
    EXPECT_FALSE(page.location_switch->isEnabled());
    EXPECT_FALSE(page.location_switch->isChecked());
    const QLabel* description = nullptr;
    // The description has no name to find it by. It is recognised as the label with a line break,
    // since the reason is added to its end on a line of its own.
    for (QLabel* label : page.location_row->findChildren<QLabel*>())
        if (label->text().contains(QLatin1Char('\n')))
            description = label;
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(description->text().endsWith(tr("The program's folder cannot be written to.", "SettingsDialog")));
    // Clears the path again, so the file does not get in the way of later tests that use the
    // program folder.
    QFile::remove(program);
}

// ---- finish page ---------------------------------------------------------------------------

class FinishPageTest : public WizardFixture {};

TEST_F(FinishPageTest, SaveWritesTheChoicesAndMakesAValidDesktopEntry)
{
    // -1 means that the service was never called, 0 that it was called with start-up off and 1
    // with start-up on, so a missing call cannot pass for a choice.
    std::atomic<int> applied{-1};
    set_welcome_startup_services(
        {[] { return QStringLiteral("standard"); }, [&](bool start, bool, bool, bool) { applied = start ? 1 : 0; }});
    FinishPage page(*settings);
    EXPECT_EQ(page.title_label->text(), QStringLiteral("一切就绪！"));
    page.autostart_switch->setChecked(true);
    page.show_main_window_switch->setChecked(true);
    ASSERT_TRUE(save_finish_page(page));
    EXPECT_EQ(stored("app/welcome_wizard_done").toString(), QStringLiteral("1"));
    EXPECT_EQ(stored("app/welcome_wizard_done").typeId(), QMetaType::QString);
    EXPECT_EQ(stored("app/show_main_window").toBool(), true);
    EXPECT_EQ(applied.load(), 1);
    // This test program embeds no update helper: the plain start-up row, and no update choice.
    EXPECT_EQ(page.auto_update_switch, nullptr);
    ASSERT_NE(page.autostart_description, nullptr);
    EXPECT_EQ(page.autostart_description->text(), QStringLiteral("开机后在后台静默启动。"));
    // Without the switch the key must not be written at all; a stored false would be a choice
    // nobody made.
    EXPECT_FALSE(stored("app/auto_update").isValid());
    const QString link = desktop_shortcut_path();
    // Checked before the file itself, to show that the entry lands in the sandbox and not on the
    // real desktop.
    EXPECT_TRUE(link.startsWith(QDir(sandbox.path()).filePath(QStringLiteral("Desktop"))));
    ASSERT_TRUE(QFileInfo(link).isFile());
    EXPECT_EQ(QFileInfo(link).fileName(), QStringLiteral("Velqa.desktop"));
    const QFileDevice::Permissions mode_0755 = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                               QFileDevice::ReadOther | QFileDevice::ExeOther;
    // Qt also reports the rights of the current user as separate flags, so these are masked out
    // before the comparison. Write access for group and others stays in the mask, which makes the
    // test fail if either is granted.
    const QFileDevice::Permissions unix_bits = mode_0755 | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    EXPECT_EQ(QFileInfo(link).permissions() & unix_bits, mode_0755);
    EXPECT_EQ(desktop_entry_errors(link), QString());
    // The service above holds a reference to the local `applied`, so it must not stay installed
    // once this test returns.
    set_welcome_startup_services({});
}

// The caption says where the tray icon goes to stay in sight in the words of the system it runs
// on: Windows' taskbar and its "^", or the panel's system tray.
TEST_F(FinishPageTest, TheCaptionNamesThisSystemsTray)
{
    // A build number of 0 stands for a system that is not Windows.
    struct Case {
        unsigned windows_build;
        const char* caption;
    };
    for (const Case& c :
         {Case{22631, "把托盘图标从「^」里拖到任务栏上，就能一直看到它。"},
          Case{0, "托盘图标在面板的通知区域里；如果它被收起来了，可以在面板的系统托盘设置里让它一直显示。"}}) {
        SCOPED_TRACE(c.windows_build);
        // The page is not handed this object, so it has to exist, with its build number set,
        // before the page is built. Being declared first, it also outlives the page.
        platform::FakeIntegration system;
        system.windows->build_number = c.windows_build;
        FinishPage page(*settings);
        auto* illustration = qobject_cast<FinishIllus*>(page.illustration.data());
        ASSERT_NE(illustration, nullptr);
        ASSERT_NE(illustration->caption, nullptr);
        EXPECT_EQ(illustration->caption->text(), QString::fromUtf8(c.caption));
        set_language(QStringLiteral("en"));
        // Called by hand after the change of language, so the caption is made anew in English.
        // There the word "taskbar" must appear for build 22631 and must not for 0.
        illustration->update_caption();
        EXPECT_EQ(illustration->caption->text().contains(QLatin1String("taskbar")), c.windows_build != 0)
            << illustration->caption->text().toStdString();
        // The next case compares its caption in Chinese, so the language has to be back by then.
        set_language(QStringLiteral("zh"));
    }
}

TEST_F(FinishPageTest, AdministratorStartKeepsAutostartOnAndNoShortcutWhenOff)
{
    settings->set_value(QStringLiteral("run_as_admin"), true);
    // The second service is left empty here, and saving must work without it.
    set_welcome_startup_services({[] { return QStringLiteral("standard"); }, {}});
    FinishPage page(*settings);
    page.autostart_switch->setChecked(false);
    page.shortcut_switch->setChecked(false);
    ASSERT_TRUE(save_finish_page(page));
    // The switch was turned off, but starting as administrator overrides it and true is stored.
    EXPECT_EQ(stored("app/autostart_enabled").toBool(), true);
    EXPECT_FALSE(QFileInfo::exists(desktop_shortcut_path()));
    set_welcome_startup_services({});
}

TEST_F(FinishPageTest, AShortcutThatCannotBeWrittenIsLoggedOnceSilently)
{
    set_welcome_startup_services({[] { return QStringLiteral("standard"); }, {}});
    // A file where the desktop folder belongs: the entry cannot be written under it.
    const QString desktop = QFileInfo(desktop_shortcut_path()).absolutePath();
    // The parent has to exist before the blocking file can be created in it.
    QDir().mkpath(QFileInfo(desktop).absolutePath());
    QFile blocker(desktop);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Starts before the page is built, so the log covers both its construction and the save.
    LogCapture log;
    FinishPage page(*settings);
    page.shortcut_switch->setChecked(true);
    ASSERT_TRUE(save_finish_page(page));
    const QString text = log.text();
    // The success message contains this same phrase after its first character, so a count of one
    // could also come from a success. The check for the longer text below rules that out.
    EXPECT_EQ(text.count(QStringLiteral("创建桌面快捷方式")), 1) << text.toStdString();
    // The message has to carry an error code of exactly eight lower-case hexadecimal digits.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("0x[0-9a-f]{8}\\b")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("已创建桌面快捷方式")));
    // The file in the way is neither replaced by a folder nor removed.
    EXPECT_TRUE(QFileInfo(desktop).isFile());
    EXPECT_EQ(stored("app/welcome_wizard_done").toString(), QStringLiteral("1")) << "the rest is saved";
    set_welcome_startup_services({});
}

} // namespace
} // namespace velqa::test
