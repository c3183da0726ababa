// Revealing a chosen result and pointing it out: sub-pages switched and folded sections opened
// from the target outwards, the highlight's place beside its parent's edges and after a resize,
// its hold, fade and removal with animations on and off; and the result rows' height, badge and
// colours.
#include "settings_dialog/search/result_delegate.h"
#include "settings_dialog/search/search_reveal.h"
#include "settings_dialog/search/search_tags.h"
#include "tests/support/wait_until.h"

#include "platform/fake/fake_animation_preference.h"
#include "ui/kit/motion.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include <memory>

namespace velqa {
namespace {

using test::wait_until;

// Drives the reveal and highlight functions, the result row layout and its delegate on plain
// widgets built inside each test, without a settings dialog. The reveal test tags a small widget
// tree and records the order in which its callbacks run. The highlight tests hold the flash
// through a QPointer, since it is deleted while the test still looks at it. The row tests compute
// their expected widths from the same fonts and dialog_px steps as the layout, so they hold at
// other scales. The animation preference and the theme mode live outside the tests and are handed
// back at the end.
TEST(SearchReveal, SwitchesSubPagesAndOpensFoldedSectionsInnermostFirst)
{
    QWidget page;
    auto* stack = new QStackedWidget(&page);
    auto* first = new QWidget(stack);
    auto* second = new QWidget(stack);
    stack->addWidget(first);
    stack->addWidget(second);
    auto* body = new QWidget(second);
    auto* target = new QWidget(body);
    QStringList calls;
    set_search_pages(
        stack,
        [first, second] {
            return QList<QWidget*>{first, second};
        },
        {QStringLiteral("one"), QStringLiteral("two")}, [](const QString& key) { return key; },
        [&calls, stack, first, second](const QString& key) {
            calls.append(QStringLiteral("select ") + key);
            stack->setCurrentWidget(key == QLatin1String("one") ? first : second);
        });
    set_search_reveal(body, [&calls, body] {
        calls.append(QStringLiteral("reveal"));
        body->show();
    });
    // Hidden by an explicit call, so showing the page or switching the stack does not bring it
    // back; the revealer has to run.
    body->hide();
    page.show();
    ASSERT_EQ(stack->currentWidget(), first);

    reveal_search_target(target, &page);
    // The walk climbs from the target, so it meets the body before the stack that holds it.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("reveal"), QStringLiteral("select two")}));
    EXPECT_EQ(stack->currentWidget(), second);
    // isVisible is true only when the ancestors are visible too, so this needs both the opened
    // section and the switched page.
    EXPECT_TRUE(target->isVisible());

    // Already open: the section is not revealed again.
    calls.clear();
    reveal_search_target(target, &page);
    // The page is selected again although it is already current; the skip applies to the revealer,
    // whose body is now shown.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("select two")}));

    // Nothing above the stop widget is touched, and a null target does nothing.
    calls.clear();
    // With the body as the stop the climb ends below the stack, so not even the page selection,
    // which ran in the call before, is repeated.
    reveal_search_target(target, body);
    reveal_search_target(nullptr, &page);
    EXPECT_TRUE(calls.isEmpty());
}

struct FlashCase {
    const char* name;
    QRect target;
    // Room expected on this side, capped at the full pad. The flash takes the smaller of the two
    // sides on both, so that it stays centred on the target.
    int pad_left;
    int pad_right;
};

TEST(SearchFlash, WidensBySpareRoomUpToEightPixels)
{
    const int pad = dialog_px(8);
    // In a parent 400 wide, a target at x 3 with width 200 has 3 pixels on its left and 197 on its
    // right, so it widens by 3 on both sides. At x 200 it ends exactly at 400 and gets nothing,
    // despite the 200 free on its left.
    const FlashCase cases[] = {
        {"room on both sides", QRect(40, 10, 200, 30), pad, pad},
        {"at the left edge", QRect(0, 10, 200, 30), 0, 0},
        {"three pixels from the left", QRect(3, 10, 200, 30), 3, 3},
        {"at the right edge", QRect(200, 10, 200, 30), 0, 0},
    };
    for (const FlashCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(400, 100);
        auto* target = new QWidget(&parent);
        target->setGeometry(c.target);
        QPointer<RowFlash> flash = flash_search_target(target);
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->parentWidget(), &parent);
        EXPECT_EQ(flash->objectName(), QStringLiteral("SettingsSearchFlash"));
        EXPECT_TRUE(flash->testAttribute(Qt::WA_TransparentForMouseEvents));
        const int pad_each = std::min(c.pad_left, c.pad_right);
        // With a pad of 8 the first target, x 40 and width 200, gives a flash at x 32 with width
        // 216; top and height stay as they are.
        EXPECT_EQ(flash->geometry(), c.target.adjusted(-pad_each, 0, pad_each, 0));
    }
}

TEST(SearchFlash, FollowsTheTargetAndGoesWithIt)
{
    QWidget parent;
    parent.resize(400, 200);
    auto* target = new QWidget(&parent);
    target->setGeometry(50, 10, 200, 30);
    // Qt puts off move and resize events of a hidden widget until it is shown, so the target must
    // be visible for its new geometry to be noticed at once.
    parent.show();
    QPointer<RowFlash> flash = flash_search_target(target);
    ASSERT_NE(flash, nullptr);
    target->setGeometry(60, 80, 250, 40);
    const QRect expected = QRect(60, 80, 250, 40).adjusted(-dialog_px(8), 0, dialog_px(8), 0);
    // The flash is tested before it is used because it may end its life while the events are being
    // processed.
    EXPECT_TRUE(wait_until([&] { return flash && flash->geometry() == expected; }));

    // The flash is a child of the parent, not of the target, so Qt's ownership alone would not
    // delete it here.
    delete target;
    EXPECT_TRUE(wait_until([&] { return flash.isNull(); }));
    QWidget orphan;
    // The flash is placed in the target's parent, so a widget without one gets none.
    EXPECT_EQ(flash_search_target(&orphan), nullptr);
    EXPECT_EQ(flash_search_target(nullptr), nullptr);
}

// How the flash ends: held at full strength for 1.1 s, then faded (or, with animations off,
// gone at once), then deleted.
void expect_hold_then_end(bool animations)
{
    // Installed before the flash is made, since the animation already has its duration when it is
    // looked up below.
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(animations));
    QWidget parent;
    parent.resize(400, 100);
    auto* target = new QWidget(&parent);
    target->setGeometry(40, 10, 200, 30);
    QElapsedTimer clock;
    // Started before the flash exists, so the clock reads at least the flash's age. A fade seen
    // while it is below the hold time is therefore really too early.
    clock.start();
    QPointer<RowFlash> flash = flash_search_target(target);
    ASSERT_NE(flash, nullptr);
    auto* animation = flash->findChild<QVariantAnimation*>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), animations ? 250 : 1);

    bool faded_while_held = false;
    double lowest_seen = 1.0;
    ASSERT_TRUE(wait_until([&] {
        // Ends the wait once the flash has deleted itself, and keeps the lines below from
        // following a null pointer.
        if (!flash)
            return true;
        if (flash->opacity < 1.0 && clock.elapsed() < kFlashHoldMs)
            faded_while_held = true;
        lowest_seen = std::min(lowest_seen, flash->opacity);
        return false;
    }));
    EXPECT_GE(clock.elapsed(), kFlashHoldMs);
    EXPECT_FALSE(faded_while_held);
    // Takes the fake out again so that the next test does not run with it.
    motion::use_animation_preference(nullptr);
}

TEST(SearchFlash, HoldsThenFadesAndRemovesItself)
{
    expect_hold_then_end(true);
}

TEST(SearchFlash, WithoutAnimationsVanishesAfterTheHold)
{
    expect_hold_then_end(false);
}

TEST(SearchResultRows, HeightFollowsTheDescription)
{
    QListWidget list;
    ResultDelegate delegate;
    // An item built with the list as its parent appends itself, so the order of these two lines
    // makes this row 0 and the described one row 1.
    auto* plain = new QListWidgetItem(&list);
    auto* described = new QListWidgetItem(&list);
    described->setData(kResultDescriptionRole, QStringLiteral("More"));
    const QStyleOptionViewItem option;
    EXPECT_EQ(delegate.sizeHint(option, list.model()->index(0, 0)).height(), dialog_px(40));
    EXPECT_EQ(delegate.sizeHint(option, list.model()->index(1, 0)).height(), dialog_px(56));
    (void)plain;
}

TEST(SearchResultRows, LongPathsLoseTheirLeadingParts)
{
    const QFontMetrics small(result_small_font());
    const QString path = QStringLiteral("Translation / Providers and their credentials / Custom endpoint one");
    // Room for the last part behind "… / " but not for the whole path.
    const QString tail = QStringLiteral("\u2026 / Custom endpoint one");
    const int needed_room = small.horizontalAdvance(tail) + 1;
    const QString title = QStringLiteral("Key");
    const int title_width = QFontMetrics(result_title_font()).horizontalAdvance(title) + 1;
    // The row adds up from the outside in: both margins, the title, the gap, the badge's padding
    // on both sides and its text, plus one spare pixel. The title therefore keeps its natural
    // width while the badge has room for the shortened path alone.
    const int row = 2 * dialog_px(14) + title_width + dialog_px(12) + 2 * dialog_px(6) + needed_room + 1;
    ResultRowLayout layout = layout_result_row(row, title, path);
    EXPECT_EQ(layout.badge_text, tail);
    // The title gets what the margins, the gap and the badge leave, not just its natural width.
    EXPECT_EQ(layout.title_width, row - 2 * dialog_px(14) - layout.badge_width - dialog_px(12));
    EXPECT_GE(layout.title_width, title_width);

    // Enough room: the whole path.
    layout = layout_result_row(2000, title, path);
    EXPECT_EQ(layout.badge_text, path);

    // A last part too long even alone is cut at its end.
    const QString one_long = QStringLiteral("Settings / ") + QString(60, QLatin1Char('w'));
    layout = layout_result_row(row, title, one_long);
    EXPECT_TRUE(layout.badge_text.endsWith(QStringLiteral("\u2026")));
    EXPECT_FALSE(layout.badge_text.startsWith(QStringLiteral("\u2026 / ")));
    EXPECT_LE(small.horizontalAdvance(layout.badge_text), layout.badge_width);
}

TEST(SearchResultRows, ALongTitleDropsTheBadgeBeforeItIsCut)
{
    const QString title = QStringLiteral("A title long enough to fill most of a narrow popup row");
    const int natural = QFontMetrics(result_title_font()).horizontalAdvance(title) + 1;
    // Beside the uncut title this leaves the gap, the badge's two paddings of 6 and 30 for its
    // text. That is too little for a badge, so the title receives the whole width.
    const int avail = natural + dialog_px(12) + dialog_px(12) + dialog_px(30);
    const ResultRowLayout layout = layout_result_row(avail + 2 * dialog_px(14), title, QStringLiteral("General"));
    EXPECT_EQ(layout.badge_width, 0);
    EXPECT_EQ(layout.title_width, avail);
    EXPECT_EQ(layout.title_natural_width, natural);

    const ResultRowLayout no_badge = layout_result_row(300, title, QString());
    EXPECT_EQ(no_badge.badge_width, 0);
    EXPECT_EQ(no_badge.title_width, 300 - 2 * dialog_px(14));
}

// Paints one row on a transparent image and samples a single pixel of its background. An alpha of
// 0 in the result means that the delegate filled nothing there.
QColor painted_row_colour(QStyle::State state)
{
    QListWidget list;
    auto* item = new QListWidgetItem(&list);
    item->setData(kResultTitleRole, QStringLiteral("T"));
    ResultDelegate delegate;
    QImage image(300, 40, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the unpainted case depends on this fill.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    option.state = state;
    delegate.paint(&painter, option, list.model()->index(0, 0));
    painter.end();
    // Right of the title, left of any badge, halfway down.
    return image.pixelColor(200, 20);
}

TEST(SearchResultRows, SelectedUnderTheMouseShowsTheSelectedColour)
{
    UIThemeManager* themes = UIThemeManager::instance();
    // The theme manager is shared, so the mode found here is set again after the loop.
    const QString old_mode = themes->tokens().mode == 2 ? QStringLiteral("dark") : QStringLiteral("light");
    struct Case {
        const char* mode;
        const char* selected;
        const char* hovered;
    };
    for (const Case& c : {Case{"light", "#DFE8EF", "#F0F0F0"}, Case{"dark", "#31404C", "#383838"}}) {
        SCOPED_TRACE(c.mode);
        themes->set_mode(QString::fromLatin1(c.mode), false);
        // Both flags are set, and the selected colour has to win over the hovered one. name()
        // gives lower-case digits, hence toUpper.
        EXPECT_EQ(painted_row_colour(QStyle::State_Selected | QStyle::State_MouseOver).name(QColor::HexRgb).toUpper(),
                  QString::fromLatin1(c.selected));
        EXPECT_EQ(painted_row_colour(QStyle::State_MouseOver).name(QColor::HexRgb).toUpper(),
                  QString::fromLatin1(c.hovered));
        EXPECT_EQ(painted_row_colour(QStyle::State_None).alpha(), 0);
    }
    themes->set_mode(old_mode, false);
}

} // namespace
} // namespace velqa
