// On the test desktop: a right click through XTest opens an item's menu built from its table,
// and a left click on an entry runs the handler of that entry's id.
#include "clipboard/history/context_menu_runner.h"
#include "clipboard/history/item_menu_builder.h"

#include "tests/clipboard/history/expected_menus.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <X11/keysym.h>
#include <gtest/gtest.h>

using namespace velqa::clipboard;
using velqa::test::wait_until;
namespace history_menus = velqa::clipboard::test;

namespace {

class OneImageSource : public ItemMenuSource {
  public:
    std::optional<ClipboardItem> find_item(qint64 id) const override
    {
        ClipboardItem item;
        item.id = id;
        item.content_type = ContentKind::Image;
        return item;
    }
    std::optional<ClipboardItem> loaded_item(qint64 id) const override { return find_item(id); }
    bool is_unordered_view() const override { return true; }
    std::optional<qint64> shown_group_id() const override { return std::nullopt; }
    std::pair<bool, bool> item_position_in_group(qint64) const override { return {false, false}; }
    QList<ClipboardGroup> groups() const override { return {}; }
    QStringList color_paste_variants(const ClipboardItem&) const override { return {}; }
    QList<SpecialPasteChoice> special_paste_choices() const override { return {}; }
};

// Stands in for a history row: its context menu is the item menu of item 7.
class Row : public QWidget {
  public:
    QStringList ran;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        OneImageSource source;
        const auto menu = ItemMenuBuilder(&source).item_menu(7);
        auto table = std::make_shared<QHash<QString, ContextMenuRunner::Handler>>();
        for (const QString& id : history_menus::IMAGE_ITEM_ROWS)
            table->insert(id, [this, id] { ran << id; });
        ContextMenuRunner(this, QString(), [](const QString& s) { return s; }, table, {})
            .exec(this, event->pos(), menu->actions);
    }
};

} // namespace

TEST(ContextMenuDesktop, RightClickOpensTheItemMenuAndRunsTheChosenEntry)
{
    velqa::test::X11Driver driver;
    ASSERT_TRUE(driver.ok());
    Row row;
    row.setGeometry(300, 300, 240, 60);
    row.show();
    row.activateWindow();
    ASSERT_TRUE(wait_until([&] { return row.isActiveWindow(); }));
    ASSERT_TRUE(velqa::test::wait_placed(&row)) << velqa::test::places_seen(&row);
    // The menu runs in its own event loop inside the right click's delivery, so a timer drives
    // it: point at the entry, then click once the menu has it under the pointer.
    QStringList texts;
    QAction* pin_to_top = nullptr;
    bool pointed = false;
    const QDeadlineTimer deadline(10000);
    QTimer driver_timer;
    driver_timer.setInterval(10);
    QObject::connect(&driver_timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (deadline.hasExpired()) {
            menu->close();
            return;
        }
        if (!pin_to_top) {
            for (QAction* action : menu->actions()) {
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
                if (action->text() == QLatin1String("Pin to Top"))
                    pin_to_top = action;
            }
            if (!pin_to_top) {
                menu->close();
                return;
            }
        }
        // Pointed at only once the menu is mapped where Qt has it.
        if (menu->actionGeometry(pin_to_top).isEmpty() || !velqa::test::placed_as_on_server(menu))
            return;
        if (!pointed) {
            const QPoint target = menu->mapToGlobal(menu->actionGeometry(pin_to_top).center());
            driver.move_to(target.x(), target.y());
            driver.sync();
            pointed = true;
        } else if (menu->activeAction() == pin_to_top) {
            driver_timer.stop();
            driver.button(1, true);
            driver.button(1, false);
            driver.sync();
        }
    });
    driver_timer.start();
    const QPoint at = row.mapToGlobal(QPoint(40, 30));
    driver.move_to(at.x(), at.y());
    driver.button(3, true);
    driver.button(3, false);
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return !row.ran.isEmpty() || deadline.hasExpired(); }));
    EXPECT_EQ(texts, history_menus::texts_of(
                         history_menus::expected_menu(history_menus::ITEM_MENU, history_menus::IMAGE_ITEM_ROWS)));
    EXPECT_TRUE(pointed) << "the menu never opened with its entry";
    EXPECT_EQ(row.ran, QStringList{"toggle_pin"});
}
