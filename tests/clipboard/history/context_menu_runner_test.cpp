// Showing a menu described as data: texts, enabled and check states, submenus, and which
// function the chosen entry runs (table first, then the resolvers).
#include "clipboard/history/context_menu_runner.h"

#include "clipboard/theme/clipboard_style_sheets.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QDir>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

// Sets only label and id and leaves the other MenuAction fields at their defaults, which the tests
// rely on: an entry starts enabled and translated, so a test switches off only what it is about.
MenuAction entry(const char* label, const char* id)
{
    MenuAction a;
    a.label = QLatin1String(label);
    a.id = QLatin1String(id);
    return a;
}

// A copy of what one menu entry showed, held by value so that the expectations can read it after
// exec() has returned, without a live QMenu or QAction.
struct Seen {
    QString text;
    bool enabled = false;
    bool checkable = false;
    bool checked = false;
    QList<Seen> children;
};

// Calls itself for submenus and reaches them through action->menu(), so a submenu is recorded
// without being opened; its entries must already be filled in when the parent menu shows.
QList<Seen> describe(const QMenu* menu)
{
    QList<Seen> out;
    for (QAction* action : menu->actions()) {
        // A separator takes a place in the list as "-", so indexes match the order of the actions:
        // in the first test seen[1] is the separator and seen[2] the toggle.
        if (action->isSeparator()) {
            out << Seen{QStringLiteral("-"), false, false, false, {}};
            continue;
        }
        Seen seen{action->text(), action->isEnabled(), action->isCheckable(), action->isChecked(), {}};
        if (action->menu())
            seen.children = describe(action->menu());
        out << seen;
    }
    return out;
}

// Runs the menu; once it is up, records it and clicks the entry with text pick (none: Esc).
QList<Seen> run(const ContextMenuRunner& runner, QWidget* widget, const QList<MenuAction>& actions, const QString& pick)
{
    QList<Seen> seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before the click, so that a later tick can't record or click a second time.
        poll.stop();
        seen = describe(menu);
        for (QAction* action : menu->actions()) {
            if (action->text() == pick) {
                // The click needs a point in the menu's own coordinates, which is what
                // actionGeometry() gives.
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                return;
            }
        }
        // Reached when no action's text equals pick: closing the menu ends its event loop, so
        // exec() returns and the test goes on.
        menu->close();
    });
    // Must start before exec(), which doesn't return until the menu is gone; the timer ticks
    // inside the menu's event loop. The lambda may hold seen and pick by reference because they
    // outlive that call.
    poll.start();
    runner.exec(widget, QPoint(10, 10), actions);
    return seen;
}

} // namespace

// ran_ is the shared record: the table's handlers and the tests' resolvers append to it, and the
// expectations read from it which function ran and how often.
class RunnerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        window_.setGeometry(200, 200, 300, 200);
        window_.show();
        ASSERT_TRUE(wait_until([&] { return window_.isVisible(); }));
    }

    // The translator wraps its input in « », so a shown text tells whether it was translated:
    // "Paste" becomes "«Paste»", while an entry with translate off keeps its bare label. The
    // handlers hold this, so they must not run after the fixture is gone.
    ContextMenuRunner runner(QList<ContextMenuRunner::Resolver> resolvers = {})
    {
        auto table = std::make_shared<QHash<QString, ContextMenuRunner::Handler>>();
        table->insert("paste", [this] { ran_ << "paste"; });
        table->insert("toggle", [this] { ran_ << "toggle"; });
        // The key exists but its function is empty, which lets a test check that such an id counts
        // as unanswered and falls through to the resolvers.
        table->insert("empty", ContextMenuRunner::Handler());
        return ContextMenuRunner(
            &window_, QStringLiteral("QMenu { padding: 3px; }"),
            [](const QString& s) { return QStringLiteral("«%1»").arg(s); }, table, std::move(resolvers));
    }

    QWidget window_;
    QStringList ran_;
};

TEST_F(RunnerTest, ShowsTheEntriesAndRunsTheChosenOneOnce)
{
    MenuAction toggle = entry("Pin", "toggle");
    toggle.checkable = true;
    toggle.checked = true;
    MenuAction data = entry("rgb(1, 2, 3)", "color_paste_0");
    data.translate = false;
    // Shares the id "paste", which has a handler, so its disabled state can come only from
    // enabled, not from a missing handler.
    MenuAction off = entry("Later", "paste");
    off.enabled = false;
    MenuAction sub = entry("More", "more");
    MenuAction child = entry("Inner", "paste");
    child.enabled = false;
    sub.children = {child};
    const QList<MenuAction> actions = {entry("Paste", "paste"), separator_action("sep"), toggle, data, off, sub};

    // pick is compared with the shown text, so it must be the translated form, marks included.
    const QList<Seen> seen = run(runner(), &window_, actions, QStringLiteral("«Pin»"));
    ASSERT_EQ(seen.size(), 6);
    EXPECT_EQ(seen[0].text, "«Paste»");
    EXPECT_EQ(seen[1].text, "-");
    EXPECT_TRUE(seen[2].checkable && seen[2].checked);
    EXPECT_EQ(seen[3].text, "rgb(1, 2, 3)") << "data is shown as it is";
    EXPECT_FALSE(seen[4].enabled);
    EXPECT_EQ(seen[5].text, "«More»");
    EXPECT_TRUE(seen[5].enabled) << "a submenu with only disabled children keeps its own state";
    ASSERT_EQ(seen[5].children.size(), 1);
    EXPECT_FALSE(seen[5].children[0].enabled);
    EXPECT_EQ(ran_, QStringList{"toggle"});

    // Emptied so that the earlier "toggle" can't count for the next run.
    ran_.clear();
    run(runner(), &window_, actions, QString());
    EXPECT_TRUE(ran_.isEmpty()) << "closing the menu runs nothing";
}

TEST_F(RunnerTest, HandlersComeFromTheTableThenTheResolvers)
{
    QStringList asked;
    // The order in the list matters: the first resolver notes each id it is asked for and answers
    // only the move_to_group_ prefix, the second answers only "empty".
    const ContextMenuRunner r = runner({
        [&](const QString& id) -> ContextMenuRunner::Handler {
            asked << id;
            if (id.startsWith("move_to_group_"))
                return [this, id] { ran_ << id; };
            return {};
        },
        [&](const QString& id) -> ContextMenuRunner::Handler {
            if (id == "empty")
                return [this] { ran_ << "empty from the second resolver"; };
            return {};
        },
    });
    // The table has no such id and neither resolver answers, so the result is an empty function,
    // which tests as false.
    EXPECT_FALSE(r.resolve_handler("unknown"));
    // The table's function for this id is empty and the first resolver returns nothing, so the
    // second one answers. The handlers are called directly here, with no menu shown.
    r.resolve_handler("empty")();
    r.resolve_handler("move_to_group_12")();
    r.resolve_handler("paste")();
    EXPECT_EQ(ran_, (QStringList{"empty from the second resolver", "move_to_group_12", "paste"}));
    EXPECT_FALSE(asked.contains("paste")) << "the table answers first";

    ran_.clear();
    run(r, &window_, {entry("Nobody", "unknown"), entry("Work", "move_to_group_3")}, QStringLiteral("«Nobody»"));
    EXPECT_TRUE(ran_.isEmpty()) << "an entry without a handler does nothing";
    run(r, &window_, {entry("Nobody", "unknown"), entry("Work", "move_to_group_3")}, QStringLiteral("«Work»"));
    EXPECT_EQ(ran_, QStringList{"move_to_group_3"});
}

TEST_F(RunnerTest, EmptyListShowsNoMenu)
{
    bool popup_seen = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Closing the popup keeps a failure from hanging: if a menu did open, exec() would wait
        // for it, and this lets it return with popup_seen set.
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup_seen = true;
            popup->close();
        }
    });
    watch.start();
    runner().exec(&window_, QPoint(5, 5), {});
    EXPECT_FALSE(popup_seen);
    EXPECT_TRUE(ran_.isEmpty());
}

// With VELQA_PICTURE_DIR set: a text item's menu in the window's menu style, light and dark,
// English and Chinese, 100 % and 150 %.
TEST_F(RunnerTest, GalleryOfAnItemMenu)
{
    // An unset variable and an empty one both give an empty QByteArray, so either skips the test.
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the picture";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    MenuAction special = entry("Special Paste", "special_paste_menu");
    special.children = {entry("Paste as File", "path_paste_as_files")};
    MenuAction move = entry("Move to Group", "move_group_menu");
    MenuAction group = entry("📁 Work", "move_to_group_3");
    group.translate = false;
    move.children = {group};
    MenuAction later = entry("Move Up", "move_item_up");
    later.enabled = false;
    const QList<MenuAction> actions = {entry("Paste", "paste"),
                                       special,
                                       entry("Multi-select", "start_marking"),
                                       separator_action("sep_after_paste"),
                                       entry("Pin to Screen", "pin_image"),
                                       entry("Save as", "save_item_as"),
                                       entry("Open File Location", "open_file_location"),
                                       separator_action("sep_before_groups"),
                                       entry("Pin to Top", "toggle_pin"),
                                       move,
                                       separator_action("sep_before_order"),
                                       entry("Quick Edit", "quick_edit_item"),
                                       entry("Edit", "edit_item"),
                                       later,
                                       entry("Move Down", "move_item_down"),
                                       separator_action("sep_before_delete"),
                                       entry("Delete", "delete_item")};
    for (const char* language : {"en", "zh"}) {
        ASSERT_TRUE(velqa::set_language(QLatin1String(language)));
        for (int percent : {100, 150}) {
            // Set before menu_style() is called below, so each style sheet is built under the
            // current percentage.
            velqa::UIScaleManager::instance()->set_percent(percent);
            QList<velqa::test::GalleryShot> shots;
            for (const char* id : {"light", "dark"}) {
                // No table and no resolvers: the menu is only drawn and grabbed, and no entry is
                // chosen, so no handler is needed.
                const ContextMenuRunner r(&window_, menu_style(find_theme(id).value()),
                                          [](const QString& s) { return velqa::tr(s, "ClipboardWindow"); }, {}, {});
                // exec() is bypassed, so the test creates the menu itself, gives it the style
                // sheet and has populate() fill it.
                QMenu menu(&window_);
                menu.setStyleSheet(menu_style(find_theme(id).value()));
                r.populate(&menu, actions);
                // popup() returns at once, where exec() would block and leave no chance to grab
                // the picture.
                menu.popup(QPoint(300, 100));
                ASSERT_TRUE(wait_until([&] { return menu.isVisible(); }));
                // Lets pending events run before the grab.
                QTest::qWait(0);
                shots.push_back({QString::fromLatin1(id), menu.grab().toImage()});
                menu.close();
            }
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Item menu, %1, %2 %").arg(QLatin1String(language)).arg(percent), shots);
            // One file per language and percentage, four in all, each holding the light and the
            // dark shot: for zh and 150 the name is clipboard_item_menu_zh_150.png.
            EXPECT_TRUE(page.save(QStringLiteral("%1/clipboard_item_menu_%2_%3.png")
                                      .arg(QString::fromLocal8Bit(folder), QLatin1String(language))
                                      .arg(percent)));
        }
    }
    // Language and scale are shared by the whole process, so they are put back to English and 100
    // for the tests that run afterwards.
    velqa::set_language(QStringLiteral("en"));
    velqa::UIScaleManager::instance()->set_percent(100);
}
