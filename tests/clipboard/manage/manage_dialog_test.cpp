// The manage dialog over a real store: one window, the lists it fills, the search, moves by
// menu and by drop with the launch group's refusal, deleting with its questions, stored drag
// orders, the caches it gives back when hidden, its sizes, the starter groups, and the text, link,
// file and image forms.
#include "clipboard/clipboard_pins.h"
#include "clipboard/file_content_json.h"
#include "clipboard/item_display.h"
#include "clipboard/manage/image_drop_zone.h"
#include "clipboard/manage/manage_content_form.h"
#include "clipboard/manage/manage_detail_pane.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_file_form.h"
#include "clipboard/manage/manage_group_fields.h"
#include "clipboard/manage/manage_group_form.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_image_form.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/manage/reorder_list_view.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/clipboard/recorded_image.h"
#include "tests/settings_dialog/question_answerer.h"
#include "tests/support/file_dialog_choice.h"
#include "tests/support/sign_pixels.h"
#include "ui/i18n.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "wait_until.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using velqa::StandardDialog;
using velqa::clipboard::ClipboardGroup;
using velqa::clipboard::FilterRule;
using velqa::clipboard::ImageDropZone;
using velqa::clipboard::ImagePreview;
using velqa::clipboard::ManageDialog;
using velqa::clipboard::ReorderListView;
using velqa::test::wait_until;

namespace {

// Takes the place of the translation function where a test needs the English source text
// unchanged.
QString no_translation(const char* text)
{
    return QString::fromUtf8(text);
}

// Tests build their groups and items straight through the manager, open the dialog on them, and
// then compare what the widgets show with what the store holds. The helpers for questions and
// menus have to be called before or around the action that blocks.
class ManageDialogTest : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The English file: the item counts take their singular or plural form from it.
        ASSERT_TRUE(velqa::set_language(QStringLiteral("en")));
    }

    void TearDown() override
    {
        // The dialog goes while its manager still exists. The drag runner is static and may hold
        // references to the locals of a finished test, so it is cleared for the next one.
        ManageDialog::destroy_instance();
        ReorderListView::set_drag_runner({});
        ManagerTest::TearDown();
    }

    // The type is 0 for general, 1 for quick launch, 2 for hidden and 3 for a filter, which also
    // needs a rule. A refusal is reported as a failure and gives the id 0.
    qint64 group(const QString& name, int type = 0, std::optional<FilterRule> rule = std::nullopt)
    {
        const auto id = manager().create_group(name, std::nullopt, std::nullopt, type, rule);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    qint64 add_to(qint64 group_id, const QString& content, const QString& type = QStringLiteral("text"))
    {
        // The item enters the history first and is then moved, so it ends up last in its group:
        // items added as a, b, c stand in rows 0, 1, 2.
        const qint64 id = add(content, type);
        EXPECT_TRUE(manager().move_item_to_group(id, group_id));
        return id;
    }
    // The same as stored_ids with a limit high enough for the tests with hundreds of rows, where a
    // limit of 100 would cut the list.
    QList<qint64> stored_ids_all(qint64 group_id)
    {
        QList<qint64> ids;
        for (const auto& item : manager().group_items(group_id, 0, 100000))
            ids << item.id;
        return ids;
    }
    QList<qint64> stored_ids(qint64 group_id)
    {
        QList<qint64> ids;
        for (const auto& item : manager().group_items(group_id, 0, 100))
            ids << item.id;
        return ids;
    }
    // Hidden rows are included, as a search only hides them. A row without an id shows up as -1,
    // so it cannot pass unnoticed in a comparison.
    static QList<qint64> row_ids(const ReorderListView* list)
    {
        QList<qint64> ids;
        for (int row = 0; row < list->row_count(); ++row)
            ids << list->id_at_row(row).value_or(-1);
        return ids;
    }
    ManageDialog* open()
    {
        // Returns the existing dialog when there is one, so a test can call this again after
        // closing it.
        ManageDialog* dialog = ManageDialog::instance(&manager());
        dialog->show_and_raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // Answers the next question with the button of that label; records its title and text.
    static void answer_next_question(const QString& button, QString* title = nullptr, QString* text = nullptr)
    {
        // A question blocks its caller in an event loop of its own, so the answer has to be queued
        // before the action that asks. title and text are written later through the copied
        // pointers and must outlive that action.
        QTimer::singleShot(0, [=] {
            ASSERT_TRUE(wait_until([] { return qobject_cast<StandardDialog*>(QApplication::activeModalWidget()); }));
            auto* dialog = qobject_cast<StandardDialog*>(QApplication::activeModalWidget());
            // Both texts are read before the click, because the click closes the dialog.
            if (title)
                *title = dialog->title_label->text();
            if (text)
                *text = dialog->text_label->text();
            for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
                if (candidate->text() == button) {
                    candidate->click();
                    return;
                }
            }
            // Without the expected button the question is still rejected, so the blocked caller
            // returns and the test fails instead of hanging.
            ADD_FAILURE() << "no button " << button.toStdString();
            dialog->reject();
        });
    }
    // Runs a context menu of list at row; the chosen entry's path, e.g. {"Move to Group", "B"},
    // is triggered, or the menu is closed when path is empty. Returns every entry's text and state.
    static QStringList run_menu(ReorderListView* list, int row, const QStringList& path,
                                const std::function<void(const QPoint&)>& show)
    {
        QStringList entries;
        // Runs while show blocks on the open menu. That is why entries can be captured by
        // reference: this function does not return before the handler has run.
        QTimer::singleShot(0, [&entries, path] {
            ASSERT_TRUE(wait_until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                // A disabled entry is listed with " (off)" and a submenu's entry with "> " in
                // front, so a single list comparison covers order, nesting and state.
                entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
                if (QMenu* sub = action->menu()) {
                    for (QAction* child : sub->actions()) {
                        entries << QStringLiteral("> ") + child->text() +
                                       (child->isEnabled() ? QString() : QStringLiteral(" (off)"));
                        // A path of two names has to match the submenu as well as the entry in it,
                        // so an entry with the same name elsewhere is not taken.
                        if (path.size() == 2 && action->text() == path[0] && child->text() == path[1])
                            chosen = child;
                    }
                } else if (path.size() == 1 && action->text() == path[0]) {
                    chosen = action;
                }
            }
            // The menu closes before the action runs, so a question or a reload caused by the
            // action does not meet an open popup. The action stays valid, as the menu's caller
            // cannot go on until this handler returns.
            menu->close();
            if (chosen)
                chosen->trigger();
        });
        show(list->row_rect(row).center());
        return entries;
    }
};

TEST_F(ManageDialogTest, OneWindowHoweverOftenOpenedUntilItIsRebuilt)
{
    ManageDialog* first = open();
    // Without a manager the call hands back the dialog that already exists.
    EXPECT_EQ(ManageDialog::instance(), first);
    first->close();
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(ManageDialog::existing_instance(), first) << "closing only hides it";

    QPointer<ManageDialog> gone = first;
    // The result tells whether the dialog was visible, so a caller that rebuilds it knows whether
    // to show it again.
    EXPECT_FALSE(ManageDialog::destroy_instance()) << "it was hidden";
    EXPECT_EQ(ManageDialog::existing_instance(), nullptr);
    // existing_instance is null at once, but the old widget is deleted through the event loop, so
    // its end has to be waited for.
    ASSERT_TRUE(wait_until([&] { return gone.isNull(); }));

    ManageDialog* second = open();
    EXPECT_EQ(ManageDialog::existing_instance(), second) << "opening again builds the window anew";
    EXPECT_TRUE(ManageDialog::destroy_instance()) << "it was visible";
}

TEST_F(ManageDialogTest, AStoreWithoutGroupsSaysSo)
{
    ManageDialog* dialog = open();
    EXPECT_EQ(dialog->parts().groups->list()->row_count(), 0);
    EXPECT_EQ(dialog->parts().items->title_label()->text(), "No Group");
    EXPECT_EQ(dialog->parts().items->empty_label()->text(), "Create a group on the left first");
    // The empty text takes the list's place in the stack. With no group there is nothing to search
    // or to reorder, so the field is disabled and the hint is hidden.
    EXPECT_EQ(dialog->parts().items->stack()->currentWidget(), dialog->parts().items->empty_label());
    EXPECT_FALSE(dialog->parts().items->search_edit()->isEnabled());
    EXPECT_FALSE(dialog->parts().items->reorder_hint_label()->isVisible());
}

TEST_F(ManageDialogTest, GroupRowsCarryTheirIconAndTypeMarker)
{
    const qint64 plain = group("Plain");
    group("Launch", 1);
    group("Hidden", 2);
    group("Pictures", 3, FilterRule{QStringLiteral("image"), std::nullopt});
    // Only this group gets an icon of its own. The others have none stored, so their rows must
    // show the icon of their type.
    manager().update_group(plain, "Plain", std::nullopt, QStringLiteral("🍀"), 0, std::nullopt);
    ManageDialog* dialog = open();
    struct Row {
        QString name, icon, marker;
    };
    const QList<Row> expected = {
        {"Plain", "🍀", ""}, {"Launch", "⚡", "Launch"}, {"Hidden", "🙈", "Hidden"}, {"Pictures", "🖼️", "Filter"}};
    ASSERT_EQ(dialog->parts().groups->list()->row_count(), expected.size());
    for (int row = 0; row < expected.size(); ++row) {
        SCOPED_TRACE(row);
        const QModelIndex item = dialog->parts().groups->list()->row_index(row);
        EXPECT_EQ(item.data().toString(), expected[row].name);
        // The rows carry their extra data in item roles counted from Qt::UserRole, which is 256:
        // 257 is the icon and 258 the type marker. A general group's marker is empty.
        EXPECT_EQ(item.data(258).toString(), expected[row].marker);
        if (row < 3)
            EXPECT_EQ(item.data(257).toString(), expected[row].icon);
        else
            EXPECT_FALSE(item.data(257).toString().isEmpty()) << "a filter group shows its kind's icon";
    }
    EXPECT_EQ(dialog->context().selection.current_group, plain) << "the first group is current";
    EXPECT_EQ(dialog->parts().groups->list()->current_row(), 0);
}

TEST_F(ManageDialogTest, TheSearchHidesRowsCountsThemAndStopsReordering)
{
    const qint64 work = group("Work");
    add_to(work, "alpha Hello");
    add_to(work, "beta");
    add_to(work, "gamma hello world");
    ManageDialog* dialog = open();
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "3 items");
    EXPECT_TRUE(dialog->parts().items->reorder_hint_label()->isVisible());

    // Blanks around the words and the case are ignored, so this finds "alpha Hello" and "gamma
    // hello world", rows 0 and 2 of three.
    dialog->parts().items->search_edit()->setText("  HELLO ");
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "2 of 3 items");
    EXPECT_EQ(row_ids(dialog->parts().items->list()).size(), 3) << "hidden rows stay in the list";
    EXPECT_FALSE(dialog->parts().items->list()->reorder_enabled());
    EXPECT_FALSE(dialog->parts().items->reorder_hint_label()->isVisible());
    EXPECT_FALSE(dialog->parts().items->list()->isRowHidden(0));
    EXPECT_TRUE(dialog->parts().items->list()->isRowHidden(1));
    EXPECT_FALSE(dialog->parts().items->list()->isRowHidden(2));

    // With every row hidden the empty label replaces the list, and its text speaks of the search,
    // not of an empty group.
    dialog->parts().items->search_edit()->setText("nothing like it");
    EXPECT_EQ(dialog->parts().items->stack()->currentWidget(), dialog->parts().items->empty_label());
    EXPECT_EQ(dialog->parts().items->empty_label()->text(), "No matching content");

    // Clearing the field restores everything the search changed: the plain count, the dragging and
    // the list page.
    dialog->parts().items->search_edit()->clear();
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "3 items");
    EXPECT_TRUE(dialog->parts().items->list()->reorder_enabled());
    EXPECT_EQ(dialog->parts().items->stack()->currentWidget(), dialog->parts().items->list());
}

TEST_F(ManageDialogTest, OneItemIsCountedInTheSingular)
{
    const qint64 single = group("Single");
    add_to(single, "only one");
    ManageDialog* dialog = open();
    dialog->parts().lists->select_group(single);
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "1 item");
    dialog->parts().items->search_edit()->setText("only");
    // The form of the word follows the group's total, not the number of hits: one of one is
    // "item", while one hit among 702 still says "items".
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "1 of 1 item");
}

TEST_F(ManageDialogTest, AnEmptyGroupAndAFilterGroupShowTheirOwnTexts)
{
    const qint64 empty = group("Empty");
    const qint64 filter = group("Images", 3, FilterRule{QStringLiteral("image"), std::nullopt});
    ManageDialog* dialog = open();
    dialog->parts().items->search_edit()->setText("x");
    // Selecting a group empties the search field, so a text typed earlier cannot hide the rows
    // shown next.
    dialog->parts().lists->select_group(empty);
    EXPECT_EQ(dialog->parts().items->empty_label()->text(), "No content in this group yet");
    EXPECT_TRUE(dialog->parts().items->search_edit()->text().isEmpty()) << "a new group clears the search";
    dialog->parts().items->search_edit()->setText("whatever");
    // A group without items keeps its own text even while a search is typed, since there is
    // nothing the search could have hidden.
    EXPECT_EQ(dialog->parts().items->empty_label()->text(), "No content in this group yet");

    dialog->parts().lists->select_group(filter);
    EXPECT_TRUE(dialog->parts().items->count_label()->text().isEmpty());
    EXPECT_TRUE(dialog->parts().items->empty_label()->text().startsWith("Filter groups store no content"));
    EXPECT_FALSE(dialog->parts().items->search_edit()->isVisible());
    // The title is the row's icon, two blanks and the name. The icon is read from role 257,
    // because a filter's icon depends on its rule.
    EXPECT_EQ(dialog->parts().items->title_label()->text(),
              dialog->parts().groups->list()->row_index(1).data(257).toString() + "  Images");
}

TEST_F(ManageDialogTest, TheMoveMenuSkipsTheCurrentGroupAndRefusesWhatALaunchGroupCannotTake)
{
    const qint64 home = group("Home");
    group("Other");
    group("Launch", 1);
    // Only the item's type matters here: a stored image, which a launch group cannot take. No
    // picture data is needed for that.
    const qint64 image = add_to(home, "[4x3]", "image");
    ManageDialog* dialog = open();
    ASSERT_EQ(row_ids(dialog->parts().items->list()), QList<qint64>{image});
    const QStringList entries = run_menu(dialog->parts().items->list(), 0, {},
                                         [&](const QPoint& at) { dialog->parts().lists->show_item_menu(at); });
    // Home is absent because the item is already there. Launch is listed but disabled, so the user
    // sees the group and that it does not take this item.
    EXPECT_EQ(entries, (QStringList{"Pin to Screen", "Move to Top", "Move to Bottom", "Move to Group", "> 📁  Other",
                                    "> ⚡  Launch (off)", "Delete"}));
    EXPECT_EQ(dialog->context().selection.detail_item, image) << "the menu's row is the item shown";

    // A drop on the launch group is refused as well.
    EXPECT_FALSE(dialog->parts().lists->can_move_item_to_group(image, dialog->parts().groups->list()->id_at_row(2)));
    // The item's own group is refused too, as such a move would change nothing.
    EXPECT_FALSE(dialog->parts().lists->can_move_item_to_group(image, home));
    // Called directly, past the menu and the drop check, the move still refuses, so the store is
    // protected on every path.
    dialog->parts().lists->move_item_to_group(image, *dialog->parts().groups->list()->id_at_row(2));
    EXPECT_EQ(stored_ids(home), QList<qint64>{image});
}

TEST_F(ManageDialogTest, MovingTheShownItemByMenuClearsItsFormAndTellsBothGroups)
{
    const qint64 home = group("Home");
    const qint64 other = group("Other");
    const qint64 first = add_to(home, "first");
    const qint64 second = add_to(home, "second");
    ManageDialog* dialog = open();
    QList<qint64> added;
    QSignalSpy changed(dialog, &ManageDialog::data_changed);
    // content_added is recorded by group id: a move reports the group that lost the item and then
    // the one that gained it, while data_changed comes once for the whole move.
    QObject::connect(dialog, &ManageDialog::content_added, [&](qint64 id) { added << id; });

    // The second item is opened on purpose. The menu on row 0 then switches the form to the first
    // item, and when that one leaves the group its form has to go with it.
    dialog->parts().lists->open_item(second);
    run_menu(dialog->parts().items->list(), 0, {"Move to Group", "📁  Other"},
             [&](const QPoint& at) { dialog->parts().lists->show_item_menu(at); });
    EXPECT_EQ(stored_ids(other), QList<qint64>{first});
    EXPECT_EQ(added, (QList<qint64>{home, other}));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(row_ids(dialog->parts().items->list()), QList<qint64>{second});
    EXPECT_FALSE(dialog->context().selection.detail_item) << "the menu showed the moved item, so its form is gone";
}

TEST_F(ManageDialogTest, ARowDroppedOnAGroupMovesOnlyAfterTheDropReturned)
{
    const qint64 home = group("Home");
    const qint64 other = group("Other");
    const qint64 item = add_to(home, "travels");
    ManageDialog* dialog = open();
    ReorderListView* groups = dialog->parts().groups->list();
    ReorderListView* contents = dialog->parts().items->list();
    contents->set_current_row(0);
    // Both flags start at the value that fails, so a drag that never starts cannot pass the test.
    bool moved_during_drop = true;
    bool hint_during_drag = false;
    // Takes the place of the blocking drag. It sends the enter, move and drop events to the group
    // list by hand, over row 1, which is Other.
    ReorderListView::set_drag_runner([&](QDrag* drag) {
        hint_during_drag = groups->drop_hint_shown();
        const QPoint point = groups->row_rect(1).center();
        QDragEnterEvent enter(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(groups->viewport(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(groups->viewport(), &move);
        QDropEvent drop(point, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(groups->viewport(), &drop);
        // Read while the drag is still running. Nothing may have moved yet, because a move refills
        // the list the drag started from.
        moved_during_drop = !stored_ids(other).isEmpty();
        return Qt::MoveAction;
    });
    const QPoint press = contents->row_rect(0).center();
    QMouseEvent down(QEvent::MouseButtonPress, press, contents->viewport()->mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(contents->viewport(), &down);
    // The first step of one pixel stays below the start distance and must not begin a drag; the
    // second goes five pixels past it and does. As in real move events, no button has changed but
    // the left one is held.
    for (const QPoint point : {press + QPoint(0, 1), press + QPoint(0, QApplication::startDragDistance() + 5)}) {
        QMouseEvent move(QEvent::MouseMove, point, contents->viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(contents->viewport(), &move);
    }
    QMouseEvent up(QEvent::MouseButtonRelease, press, contents->viewport()->mapToGlobal(press), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    // The drag runner has returned by now. The release ends the press, so the list does not go on
    // treating the button as held.
    QApplication::sendEvent(contents->viewport(), &up);
    EXPECT_TRUE(hint_during_drag);
    EXPECT_FALSE(moved_during_drop);
    EXPECT_FALSE(groups->drop_hint_shown());
    // The move itself was left to the event loop, so the store is polled until the item has
    // arrived.
    ASSERT_TRUE(wait_until([&] { return stored_ids(other) == QList<qint64>{item}; }));
    EXPECT_TRUE(stored_ids(home).isEmpty());
}

TEST_F(ManageDialogTest, MenuMovesToTheEndsAreStoredAndAMoveThatStaysPutStoresNothing)
{
    const qint64 home = group("Home");
    const qint64 a = add_to(home, "a");
    const qint64 b = add_to(home, "b");
    const qint64 c = add_to(home, "c");
    ManageDialog* dialog = open();
    QSignalSpy changed(dialog, &ManageDialog::data_changed);
    // Row 2 is c, so the order a, b, c becomes c, a, b.
    run_menu(dialog->parts().items->list(), 2, {"Move to Top"},
             [&](const QPoint& at) { dialog->parts().lists->show_item_menu(at); });
    EXPECT_EQ(stored_ids(home), (QList<qint64>{c, a, b}));
    run_menu(dialog->parts().items->list(), 0, {"Move to Top"},
             [&](const QPoint& at) { dialog->parts().lists->show_item_menu(at); });
    EXPECT_EQ(changed.size(), 1) << "the first row to the top changes nothing";

    // While a search filters the list, the menu still moves behind the last row of the group.
    dialog->parts().items->search_edit()->setText("a");
    ASSERT_FALSE(dialog->parts().items->list()->isRowHidden(1));
    // The stored order is c, a, b and the search leaves only a visible. The end means the end of
    // the group, so a goes behind the hidden b and the result is c, b, a.
    run_menu(dialog->parts().items->list(), 1, {"Move to Bottom"},
             [&](const QPoint& at) { dialog->parts().lists->show_item_menu(at); });
    EXPECT_EQ(stored_ids(home), (QList<qint64>{c, b, a}));

    // Alt+Down is a drag order too.
    dialog->parts().items->search_edit()->clear();
    dialog->parts().items->list()->setFocus();
    dialog->parts().items->list()->set_current_row(0);
    // Moves the current row one place down: c, b, a becomes b, c, a. The search had to be cleared
    // first, as reordering is off while it filters.
    QTest::keyClick(dialog->parts().items->list(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(stored_ids(home), (QList<qint64>{b, c, a}));
}

TEST_F(ManageDialogTest, DraggedGroupOrdersAreStoredAndAnnounced)
{
    const qint64 a = group("A");
    const qint64 b = group("B");
    const qint64 c = group("C");
    ManageDialog* dialog = open();
    // This signal also announces a new order and a deletion, not only an added group, so listeners
    // can reload the group list on it alone.
    QSignalSpy groups_changed(dialog, &ManageDialog::group_added);
    dialog->parts().groups->list()->set_current_row(0);
    QTest::keyClick(dialog->parts().groups->list(), Qt::Key_Down, Qt::AltModifier);
    QList<qint64> stored;
    for (const ClipboardGroup& group : manager().groups())
        stored << group.id;
    EXPECT_EQ(stored, (QList<qint64>{b, a, c}));
    EXPECT_EQ(groups_changed.size(), 1);
    // The selection is kept by id, not by row: A now stands in row 1 and is still the current
    // group.
    EXPECT_EQ(dialog->context().selection.current_group, a) << "the move changed no selection";
}

TEST_F(ManageDialogTest, DeletingAGroupAsksAndFallsBackToTheFirstGroup)
{
    const qint64 a = group("A");
    const qint64 b = group("B");
    const qint64 kept = add_to(b, "kept");
    ManageDialog* dialog = open();
    dialog->parts().lists->select_group(b);

    QString title;
    QString text;
    // First round: the question is answered with No, and both groups must still be there.
    answer_next_question("No", &title, &text);
    dialog->parts().lists->delete_group(b);
    EXPECT_EQ(title, "Confirm Delete");
    // The dialog shows the translated text. It equals the source text here because the fixture has
    // loaded the English file.
    EXPECT_EQ(text, velqa::clipboard::delete_group_confirmation_text(no_translation));
    EXPECT_EQ(manager().groups().size(), 2);

    QSignalSpy groups_changed(dialog, &ManageDialog::group_added);
    // Second round: the group is deleted, one announcement goes out and the first remaining group
    // becomes current.
    answer_next_question("Yes");
    dialog->parts().lists->delete_group(b);
    EXPECT_EQ(manager().groups().size(), 1);
    EXPECT_EQ(groups_changed.size(), 1);
    EXPECT_EQ(dialog->context().selection.current_group, a);
    ASSERT_TRUE(manager().item(kept)) << "its items go back to the history";
    // Deleting a group removes only the membership of its items. The item is still in the store,
    // now without a group.
    EXPECT_FALSE(manager().item(kept)->group_id);

    EXPECT_EQ(dialog->context().selection.detail_mode, "group") << "the new-group form follows";
    EXPECT_TRUE(dialog->context().selection.new_group);

    answer_next_question("Yes");
    // With the last group gone there is none to fall back to, so the current group is unset and
    // the title is that of the new-group form.
    dialog->parts().lists->delete_group(a);
    EXPECT_FALSE(dialog->context().selection.current_group);
    EXPECT_EQ(dialog->parts().items->title_label()->text(), "New Group");
}

TEST_F(ManageDialogTest, TheDeleteButtonDeletesTheShownItemAfterAsking)
{
    const qint64 home = group("Home");
    const qint64 gone = add_to(home, "gone");
    const qint64 stays = add_to(home, "stays");
    ManageDialog* dialog = open();
    // The delete button belongs to a stored item, so it shows only after one is opened.
    dialog->parts().lists->open_item(gone);
    ASSERT_TRUE(dialog->parts().detail->delete_button()->isVisible());
    EXPECT_TRUE(dialog->parts().detail->created_time_label()->text().startsWith("Created "));
    QString text;
    answer_next_question("Yes", nullptr, &text);
    dialog->parts().detail->delete_button()->click();
    EXPECT_EQ(text, "Are you sure you want to delete this item?");
    EXPECT_FALSE(manager().item(gone));
    EXPECT_EQ(row_ids(dialog->parts().items->list()), QList<qint64>{stays});
    // The form of the deleted item is dropped and its button hides, so a second click cannot ask
    // about an item that no longer exists.
    EXPECT_FALSE(dialog->context().selection.detail_item);
    EXPECT_FALSE(dialog->parts().detail->delete_button()->isVisible());
}

TEST_F(ManageDialogTest, HidingGivesBackTheRowsAndShowingRefillsThem)
{
    const qint64 home = group("Home");
    add_to(home, "one");
    add_to(home, "two");
    ManageDialog* dialog = open();
    // Hiding must raise this number, which tells the form built before from any built later.
    const int generation = dialog->parts().detail->form_generation();
    dialog->hide();
    EXPECT_TRUE(dialog->context().selection.released);
    // The item rows are given up on hiding and read again on showing, so the dialog has to reload
    // whatever it shows when released is set. The short group list is kept.
    EXPECT_EQ(dialog->parts().items->list()->row_count(), 0);
    EXPECT_EQ(dialog->parts().groups->list()->row_count(), 1) << "the group list stays";
    EXPECT_GT(dialog->parts().detail->form_generation(), generation);
    dialog->show_and_raise();
    EXPECT_FALSE(dialog->context().selection.released);
    EXPECT_EQ(dialog->parts().items->list()->row_count(), 2);

    // A minimised window comes back without being opened again, so its rows have to stay.
    dialog->showMinimized();
    ASSERT_TRUE(wait_until([&] { return dialog->isMinimized(); }));
    EXPECT_FALSE(dialog->context().selection.released) << "minimising releases nothing";
}

TEST_F(ManageDialogTest, AGroupDeletedElsewhereIsForgotten)
{
    const qint64 a = group("A");
    const qint64 b = group("B");
    ManageDialog* dialog = open();
    dialog->open_at_group(b);
    EXPECT_EQ(dialog->context().selection.current_group, b);
    // The group is deleted through the manager, so the dialog still has B selected until it is
    // told to reload.
    ASSERT_TRUE(manager().delete_group(b));
    // The id passed in names a group that no longer exists. The dialog drops it and falls back to
    // the first group instead of showing an empty selection.
    dialog->reload_after_change(b);
    EXPECT_EQ(dialog->context().selection.current_group, a);
    EXPECT_EQ(dialog->parts().groups->list()->row_count(), 1);
}

TEST_F(ManageDialogTest, OpeningAtAnItemSelectsItsGroupAndRow)
{
    group("A");
    const qint64 b = group("B");
    add_to(b, "first");
    const qint64 second = add_to(b, "second");
    // The dialog is not shown by the helper here, because opening at an item has to show the
    // window by itself. Its group is the second one, so the default selection would not pass.
    ManageDialog* dialog = ManageDialog::instance(&manager());
    dialog->open_at_item(second, b);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->context().selection.current_group, b);
    EXPECT_EQ(dialog->context().selection.detail_item, second);
    EXPECT_EQ(dialog->parts().items->list()->current_row(), 1);
}

TEST_F(ManageDialogTest, AResizedDialogKeepsItsSizeWithinTheScreen)
{
    ManageDialog* dialog = ManageDialog::instance(&manager());
    const QSize big(2560, 1400);
    // fit takes the available area as an argument, so no real screen is involved. At 100 % the
    // default sizes for these two areas are 1280 × 900 and 1200 × 760.
    dialog->sizing().fit(*dialog, big);
    const QSize automatic = dialog->size();
    dialog->sizing().fit(*dialog, QSize(1920, 1032));
    EXPECT_NE(dialog->size(), automatic) << "an untouched dialog follows each screen";
    // A resize from outside counts as the user's choice: from here on fit keeps 1240 × 790 and no
    // longer computes a size from the area.
    dialog->resize(dialog->size() + QSize(40, 30));
    const QSize chosen = dialog->size();
    dialog->sizing().fit(*dialog, big);
    EXPECT_EQ(dialog->size(), chosen);
    // The chosen size is larger than this area in both directions, so it is cut to 1100 × 600.
    dialog->sizing().fit(*dialog, QSize(1100, 600));
    EXPECT_EQ(dialog->size().width(), 1100);
    EXPECT_EQ(dialog->size().height(), 600);
}

TEST_F(ManageDialogTest, StarterGroupsAreSeededOnceAndOnlyIntoAnEmptyStore)
{
    auto& settings = *world().settings;
    // The flag records that seeding was done, so it is cleared to make the first call due.
    settings.set_value("clipboard_starter_groups_seeded", false);
    velqa::clipboard::seed_starter_groups(manager(), settings, no_translation);
    QList<ClipboardGroup> groups = manager().groups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, "Favorites");
    EXPECT_EQ(groups[0].icon.value_or(QString()), "⭐");
    EXPECT_EQ(groups[1].name, "Image");
    EXPECT_EQ(groups[1].group_type, 3);
    ASSERT_TRUE(groups[1].filter_rule);
    EXPECT_EQ(groups[1].filter_rule->kind.value_or(QString()), "image");
    EXPECT_TRUE(settings.clipboard_starter_groups_seeded());

    // One starter group is deleted and the call repeated. The flag is set, so a group the user
    // removed does not come back.
    manager().delete_group(groups[0].id);
    velqa::clipboard::seed_starter_groups(manager(), settings, no_translation);
    EXPECT_EQ(manager().groups().size(), 1) << "a second switch-on creates nothing";

    // A store that had groups before gets none, but the flag is set.
    settings.set_value("clipboard_starter_groups_seeded", false);
    // The flag is clear but the store holds a group, so none is added. Setting the flag all the
    // same keeps a store that is emptied later from being seeded.
    velqa::clipboard::seed_starter_groups(manager(), settings, no_translation);
    EXPECT_EQ(manager().groups().size(), 1);
    EXPECT_TRUE(settings.clipboard_starter_groups_seeded());

    // Without a store nothing is created and the next switch-on tries again.
    settings.set_value("clipboard_starter_groups_seeded", false);
    // With the database released, the store cannot be told from an empty one, so the flag has to
    // stay clear for a later attempt.
    manager().release_database();
    velqa::clipboard::seed_starter_groups(manager(), settings, no_translation);
    EXPECT_FALSE(settings.clipboard_starter_groups_seeded());
}

TEST_F(ManageDialogTest, ANewGroupIsSavedTrimmedAndItsNameOnlyOnce)
{
    ManageDialog* dialog = open();
    // A new group is only a form until it is saved, which is why the middle column asks to save it
    // first and offers no items.
    dialog->parts().groups->new_group_button()->click();
    EXPECT_EQ(dialog->context().selection.detail_mode, "group");
    EXPECT_TRUE(dialog->parts().groups->new_group_button()->isChecked());
    EXPECT_EQ(dialog->parts().items->title_label()->text(), "New Group");
    EXPECT_EQ(dialog->parts().items->empty_label()->text(), "Save the new group first, then add content to it");
    EXPECT_EQ(dialog->parts().detail->save_button()->text(), "Create");
    EXPECT_EQ(dialog->parts().detail->title_label()->text(), "New General Group");
    ASSERT_TRUE(dialog->parts().group_fields->name_edit());
    // The blanks around the name must not reach the store; without the trimming "Work" and " Work
    // " would count as two names.
    dialog->parts().group_fields->name_edit()->setText("  Work  ");
    dialog->parts().group_fields->icon_picker()->icon_field()->clear();
    QSignalSpy groups_changed(dialog, &ManageDialog::group_added);
    dialog->parts().detail->save_button()->click();
    QList<ClipboardGroup> groups = manager().groups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].name, "Work");
    EXPECT_EQ(groups[0].icon.value_or(QString()), "📁") << "an empty icon saves the folder";
    EXPECT_EQ(groups_changed.size(), 1);
    // The saved group becomes the current one and the form leaves its new-group state, so another
    // save would edit this group and not create a second.
    EXPECT_EQ(dialog->context().selection.current_group, groups[0].id);
    EXPECT_FALSE(dialog->context().selection.new_group);
    EXPECT_EQ(dialog->parts().groups->list()->current_row(), 0);

    dialog->parts().groups->new_group_button()->click();
    dialog->parts().group_fields->name_edit()->setText("Work");
    QString title;
    QString text;
    // A refusal is a modal hint, so its answer is queued before the click on save.
    answer_next_question("OK", &title, &text);
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(title, "Hint");
    EXPECT_EQ(text, "A group with this name already exists");
    EXPECT_EQ(manager().groups().size(), 1);

    // The same refusal path with blanks only: the name is trimmed first and then found empty.
    dialog->parts().group_fields->name_edit()->setText("   ");
    answer_next_question("OK", &title, &text);
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(text, "Please enter group name");
}

TEST_F(ManageDialogTest, TheTypeCardsSetTheHeaderAndMoveADefaultIconAlong)
{
    ManageDialog* dialog = open();
    dialog->parts().group_form->show_create();
    struct Case {
        int type;
        const char* title;
        const char* icon;
    };
    // The form starts as a general group, so the general card comes last to make every click a
    // real change. The icon field holds a type's default each time, which is what lets the next
    // click replace it.
    const Case cases[] = {
        {1, "New Quick Launch Group", "⚡"}, {2, "New Hidden Group", "🙈"}, {0, "New General Group", "📁"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        dialog->parts().group_fields->type_card(c.type)->click();
        EXPECT_EQ(dialog->parts().group_fields->current_group_type(), c.type);
        EXPECT_EQ(dialog->parts().detail->title_label()->text(), c.title);
        EXPECT_FALSE(dialog->parts().detail->note_label()->text().isEmpty());
        EXPECT_EQ(dialog->parts().group_fields->icon_picker()->icon_field()->text(), c.icon);
    }
    // This icon is no type's default, so a click on another card must leave it alone.
    dialog->parts().group_fields->icon_picker()->icon_field()->setText("🍀");
    dialog->parts().group_fields->type_card(1)->click();
    EXPECT_EQ(dialog->parts().group_fields->icon_picker()->icon_field()->text(), "🍀") << "the user's own icon stays";
}

TEST_F(ManageDialogTest, AFilterWithNeitherTypeNorAppCannotBeSaved)
{
    ManageDialog* dialog = open();
    dialog->parts().group_form->show_create();
    dialog->parts().group_fields->type_card(3)->click();
    ASSERT_TRUE(dialog->parts().group_fields->content_type_combo());
    EXPECT_EQ(dialog->parts().group_fields->content_type_combo()->currentData().toString(), "text")
        << "a new filter starts on text";
    EXPECT_TRUE(dialog->parts().detail->save_button()->isEnabled());
    // Entry 0 stands for no restriction in both lists. With both on it the rule would match by
    // nothing, so saving is disabled and the tooltip gives the reason.
    dialog->parts().group_fields->content_type_combo()->setCurrentIndex(0);
    EXPECT_EQ(dialog->parts().group_fields->source_app_combo()->currentIndex(), 0);
    EXPECT_FALSE(dialog->parts().detail->save_button()->isEnabled());
    EXPECT_EQ(dialog->parts().detail->save_button()->toolTip(), "Choose a content type or a source app");
    // One condition is enough: with the type set again, saving works while the app stays open.
    dialog->parts().group_fields->content_type_combo()->setCurrentIndex(
        dialog->parts().group_fields->content_type_combo()->findData("image"));
    EXPECT_TRUE(dialog->parts().detail->save_button()->isEnabled());
    dialog->parts().group_fields->name_edit()->setText("Shots");
    dialog->parts().detail->save_button()->click();
    const QList<ClipboardGroup> groups = manager().groups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].group_type, 3);
    ASSERT_TRUE(groups[0].filter_rule);
    EXPECT_EQ(groups[0].filter_rule->kind.value_or(QString()), "image");
    // An app left open is stored as no value, not as an empty text, so the rule keeps only the
    // kind.
    EXPECT_FALSE(groups[0].filter_rule->app);
    EXPECT_EQ(dialog->parts().detail->title_label()->text(), "Edit Filter Group") << "a filter group opens on its form";
}

TEST_F(ManageDialogTest, AGroupWithItemsCannotBecomeAFilterAndEditsKeepItsId)
{
    const qint64 home = group("Home");
    add_to(home, "kept");
    const qint64 empty = group("Empty");
    ManageDialog* dialog = open();
    dialog->parts().group_form->show_edit(home);
    // A filter stores no items, so the group that holds one is not offered that card. The empty
    // group further down still is.
    EXPECT_TRUE(dialog->parts().group_fields->type_card(3)->isHidden());
    EXPECT_EQ(dialog->parts().detail->save_button()->text(), "Save");
    EXPECT_TRUE(dialog->parts().detail->delete_button()->isVisible());
    dialog->parts().group_fields->name_edit()->setText("House");
    dialog->parts().group_fields->type_card(2)->click();
    dialog->parts().detail->save_button()->click();
    const QList<ClipboardGroup> groups = manager().groups();
    // An edit writes into the same record: name and type change, the id stays, and the items keep
    // their group.
    EXPECT_EQ(groups[0].id, home);
    EXPECT_EQ(groups[0].name, "House");
    EXPECT_EQ(groups[0].group_type, 2);
    EXPECT_EQ(dialog->parts().detail->title_label()->text(), "Edit Hidden Group");

    dialog->parts().group_form->show_edit(empty);
    EXPECT_FALSE(dialog->parts().group_fields->type_card(3)->isHidden());
}

TEST_F(ManageDialogTest, TheAddFormSavesATextIntoTheGroupAndTheEditFormRewritesIt)
{
    const qint64 home = group("Home");
    ManageDialog* dialog = open();
    // Opening on a general group without a chosen item shows the add form, whose note names the
    // group the text will go to.
    EXPECT_EQ(dialog->parts().detail->title_label()->text(), "Add Content");
    EXPECT_EQ(dialog->parts().detail->note_label()->text(), "Saved to \"Home\"");
    EXPECT_EQ(dialog->parts().detail->save_button()->text(), "Add");

    answer_next_question("OK", nullptr, nullptr);
    // The text is trimmed before it is checked, so blanks alone count as empty and nothing is
    // stored.
    dialog->parts().content_form->content_edit()->setPlainText("   ");
    dialog->parts().detail->save_button()->click();
    EXPECT_TRUE(stored_ids(home).isEmpty()) << "a blank content is refused";

    dialog->parts().content_form->title_edit()->set_text("   ");
    // Stored without the blanks around it, as "restart nginx".
    dialog->parts().content_form->content_edit()->setPlainText("  restart nginx  ");
    QSignalSpy changed(dialog, &ManageDialog::data_changed);
    dialog->parts().detail->save_button()->click();
    ASSERT_EQ(stored_ids(home).size(), 1);
    const qint64 id = stored_ids(home).first();
    EXPECT_EQ(manager().item(id)->content, "restart nginx");
    EXPECT_FALSE(manager().item(id)->title) << "a blank title stores none";
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(dialog->parts().content_form->content_edit()->toPlainText().isEmpty())
        << "a created item clears the form";
    EXPECT_EQ(row_ids(dialog->parts().items->list()), QList<qint64>{id});

    dialog->parts().lists->open_item(id);
    EXPECT_EQ(dialog->parts().detail->save_button()->text(), "Save");
    EXPECT_EQ(dialog->parts().content_form->content_edit()->toPlainText(), "restart nginx");
    dialog->parts().content_form->title_edit()->set_text("Restart");
    // The form now belongs to the opened item, so saving rewrites it, and the group still has one
    // item.
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(manager().item(id)->title.value_or(QString()), "Restart");
    EXPECT_EQ(stored_ids(home).size(), 1);

    // A text's control characters and CR LF line ends come back from the form as they were.
    const QString controls = QStringLiteral("restart") + QChar(0x03) + QStringLiteral("\r\nnginx") + QChar(0x9B);
    dialog->parts().content_form->content_edit()->set_text(controls);
    dialog->parts().detail->save_button()->click();
    ASSERT_EQ(manager().item(id)->content, controls);
    dialog->parts().lists->open_item(id);
    // Saved once more without an edit: the text has now passed from the store into the form and
    // back, and must not have lost a unit.
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(manager().item(id)->content, controls);
}

// A title from an import can hold control characters. The title field of the text and the file
// form draws each by its sign, an unchanged save gives the title back unit for unit, and an edit
// keeps the controls it did not touch: only the blank at the ends goes, never a control.
TEST_F(ManageDialogTest, ATitlesControlCharactersAreShownBySignsAndSavedAsTheyWere)
{
    const qint64 home = group("Home");
    // Starts with a blank and a tab, has controls, a CR LF and a line separator inside, and ends
    // with a control and a blank. The outer blanks are there to be trimmed, the controls next to
    // them are not.
    const QString title = QStringLiteral(" \ta") + QChar(0x03) + QStringLiteral("b") + QChar(0x9B) +
                          QStringLiteral("\r\nc\u2028d") + QChar(0x85) + QChar(0x1B) + QStringLiteral(" ");
    // Expected after typing X at the end: the leading blank is trimmed, but the tab after it stays
    // as a control, and the former last blank now stands before the X and is kept.
    const QString edited = title.mid(1) + QStringLiteral("X");
    const QString file = folder.filePath(QStringLiteral("report.txt"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.close();
    ManageDialog* dialog = open();
    const struct {
        const char* kind;
        QString content;
        QString type;
    } kinds[] = {
        {"text", QStringLiteral("echo"), QStringLiteral("text")},
        {"file", velqa::clipboard::file_content_json(file), QStringLiteral("file")},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.kind);
        const qint64 id = add_to(home, kind.content, kind.type);
        ASSERT_TRUE(manager().update_item(id, kind.content, title));
        dialog->parts().lists->select_group(home);
        dialog->parts().lists->open_item(id);
        velqa::clipboard::ItemTitleEdit* field = dialog->parts().content_form->title_edit();
        ASSERT_TRUE(field);
        EXPECT_EQ(field->document()->blockCount(), 1) << "the title stays one line";
        dialog->parts().detail->save_button()->click();
        // Without an edit even the outer blanks survive, as the title is given back as it was and
        // not trimmed.
        EXPECT_EQ(manager().item(id)->title, title);

        dialog->parts().lists->open_item(id);
        // The field is fetched again because opening an item can build the form anew, which would
        // leave the old pointer dangling.
        field = dialog->parts().content_form->title_edit();
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        QTest::keyClicks(field, QStringLiteral("X"));
        dialog->parts().detail->save_button()->click();
        EXPECT_EQ(manager().item(id)->title, edited);
    }

    velqa::clipboard::ItemTitleEdit* field = dialog->parts().content_form->title_edit();
    ASSERT_TRUE(field);
    // Without the focus no text cursor is drawn, so the pictures compared below differ only by
    // their text.
    field->clearFocus();
    velqa::test::expect_drawn_visibly(
        [&](const QString& text) {
            field->set_text(text);
            return field->viewport()->grab().toImage();
        },
        {u'\t', u'\n', u'\r', 0x2028});
}

TEST_F(ManageDialogTest, ALaunchGroupTakesOnlyValidLinks)
{
    const qint64 tools = group("Tools", 1);
    ManageDialog* dialog = open();
    dialog->parts().lists->select_group(tools);
    // A launch group offers its file form first; the link form is the other kind.
    ASSERT_FALSE(dialog->parts().content_form->content_edit());
    ASSERT_TRUE(dialog->parts().file_form->path_edit());
    dialog->findChild<velqa::SegmentedWidget*>()->setCurrentItem(QStringLiteral("link"));
    // The change of kind replaces the form, and the link field exists only once that has happened.
    ASSERT_TRUE(wait_until([&] { return dialog->parts().content_form->content_edit() != nullptr; }));
    QString text;
    answer_next_question("OK", nullptr, &text);
    // The blank in the host makes the link invalid, so it is refused with a hint and not stored.
    dialog->parts().content_form->content_edit()->setPlainText("http://a b");
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(text, "Please enter a valid link");
    EXPECT_TRUE(stored_ids(tools).isEmpty());

    // A link without a scheme is accepted, and none is added to the stored text.
    dialog->parts().content_form->content_edit()->setPlainText("www.example.com");
    dialog->parts().detail->save_button()->click();
    ASSERT_EQ(stored_ids(tools).size(), 1);
    EXPECT_EQ(manager().item(stored_ids(tools).first())->content, "www.example.com") << "stored as entered";
}

// Drag events on the file form's drop zone, as the window system would send them.
struct ZoneAnswer {
    bool entered = false;
    // Read between enter and drop, when the zone has to show that it would take the data.
    bool active = false;
    bool dropped = false;
};

// Sends the enter and the drop one after the other. The drop follows even when the enter was
// refused, which a window system would not do, so the drop handler's own check is tested as well.
ZoneAnswer drag_over(velqa::clipboard::FileDropZone* zone, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint middle = zone->rect().center();
    ZoneAnswer answer;
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    answer.entered = enter.isAccepted();
    answer.active = zone->drag_active && zone->styleSheet() == zone->active_style;
    QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    answer.dropped = drop.isAccepted();
    // Whether the drop was taken or not, the zone must be back in its normal look afterwards.
    EXPECT_FALSE(zone->drag_active);
    EXPECT_EQ(zone->styleSheet(), zone->normal_style);
    return answer;
}

TEST_F(ManageDialogTest, TheFileFormTakesTheFirstLocalFileDroppedAndSavesIt)
{
    const qint64 home = group("Home");
    ManageDialog* dialog = open();
    dialog->parts().content_form->title_edit()->set_text("Report");
    dialog->findChild<velqa::SegmentedWidget*>()->setCurrentItem(QStringLiteral("file"));
    ASSERT_TRUE(wait_until([&] { return dialog->parts().file_form->drop_zone() != nullptr; }));
    EXPECT_EQ(dialog->parts().content_form->title_edit()->text(), "Report") << "the title survives the change of kind";
    EXPECT_TRUE(dialog->parts().file_form->path_edit()->isReadOnly());

    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool taken;
        QString path;
    };
    // In the third row the web link is passed over, the first local path is cleaned from
    // /tmp/docs/./old/../report.pdf to /tmp/docs/report.pdf, and the second file is ignored. A
    // folder counts as a local file and loses its trailing slash.
    const Case cases[] = {
        {"a web link only", {QUrl("https://example.com/a.pdf")}, false, QString()},
        {"no urls", {}, false, QString()},
        {"the first local file, cleaned",
         {QUrl("https://example.com/a.pdf"), QUrl::fromLocalFile("/tmp/docs/./old/../report.pdf"),
          QUrl::fromLocalFile("/tmp/other.txt")},
         true,
         QStringLiteral("/tmp/docs/report.pdf")},
        {"a folder", {QUrl::fromLocalFile("/usr/share/")}, true, QStringLiteral("/usr/share")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = dialog->parts().file_form->path_edit()->text();
        const ZoneAnswer answer = drag_over(dialog->parts().file_form->drop_zone(), c.urls);
        EXPECT_EQ(answer.entered, c.taken);
        EXPECT_EQ(answer.active, c.taken);
        EXPECT_EQ(answer.dropped, c.taken);
        // A refused drop leaves the path field as it was before.
        EXPECT_EQ(dialog->parts().file_form->path_edit()->text(), c.taken ? c.path : before);
    }
    // A path set directly is cleaned like a dropped one; it also replaces the folder left by the
    // last case.
    dialog->parts().file_form->set_chosen_path("/tmp/docs/../docs/report.pdf");
    EXPECT_EQ(dialog->parts().file_form->chosen_file_path().value_or(QString()), "/tmp/docs/report.pdf");

    dialog->parts().detail->save_button()->click();
    ASSERT_EQ(stored_ids(home).size(), 1);
    const qint64 id = stored_ids(home).first();
    const auto stored = manager().item(id);
    EXPECT_EQ(stored_content_type(*stored), "file");
    // The content of a file item is not the bare path but a text that holds it, so the path is
    // read back through its parser.
    EXPECT_EQ(velqa::clipboard::first_file_path(stored->content), "/tmp/docs/report.pdf");
    EXPECT_EQ(stored->title.value_or(QString()), "Report");
    EXPECT_TRUE(dialog->parts().file_form->path_edit()->text().isEmpty()) << "a created item clears the form";
    EXPECT_FALSE(dialog->parts().file_form->chosen_file_path());

    QString text;
    answer_next_question("OK", nullptr, &text);
    // The form was emptied by the save, so a second click has no path to store and must not add
    // the same file again.
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(text, "Please select a file");
    EXPECT_EQ(stored_ids(home).size(), 1);

    // The item's own form shows its path and saves a new title over it.
    dialog->parts().lists->open_item(id);
    ASSERT_TRUE(dialog->parts().file_form->path_edit());
    EXPECT_EQ(dialog->parts().file_form->path_edit()->text(), "/tmp/docs/report.pdf");
    EXPECT_EQ(dialog->parts().content_form->title_edit()->text(), "Report");
    EXPECT_EQ(dialog->parts().detail->save_button()->text(), "Save");
    // Only the title changes; the path comes from the item and is saved back with it.
    dialog->parts().content_form->title_edit()->set_text("Quarterly report");
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(manager().item(id)->title.value_or(QString()), "Quarterly report");
    EXPECT_EQ(stored_ids(home), QList<qint64>{id}) << "an edit adds no item";
}

TEST_F(ManageDialogTest, TheDropZoneFollowsTheThemeInItsPresentState)
{
    group("Home");
    ManageDialog* dialog = open();
    dialog->findChild<velqa::SegmentedWidget*>()->setCurrentItem(QStringLiteral("file"));
    ASSERT_TRUE(wait_until([&] { return dialog->parts().file_form->drop_zone() != nullptr; }));
    velqa::clipboard::FileDropZone* zone = dialog->parts().file_form->drop_zone();
    EXPECT_TRUE(zone->normal_style.contains("dashed"));
    EXPECT_TRUE(zone->active_style.contains("#6F8FAB"));
    // The flag is set by hand: _apply_theme builds both styles again and applies the one that fits
    // the flag, so a change of theme during a drag does not switch off the active look.
    zone->drag_active = true;
    zone->_apply_theme();
    EXPECT_EQ(zone->styleSheet(), zone->active_style);
    zone->drag_active = false;
    zone->_apply_theme();
    EXPECT_EQ(zone->styleSheet(), zone->normal_style);
}

// The image forms.

// Picks path in the next file dialog.
void answer_file_dialog(const QString& path)
{
    // The file dialog blocks its caller, so a timer looks for it every 10 ms from inside the
    // dialog's own event loop. The timer belongs to the application and deletes itself once it has
    // answered or 15 seconds have passed.
    auto* timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(15000);
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QFileDialog* files = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* candidate = qobject_cast<QFileDialog*>(widget); candidate && candidate->isVisible())
                files = candidate;
        }
        if (!files) {
            if (deadline->hasExpired()) {
                timer->deleteLater();
                timer->stop();
                ADD_FAILURE() << "no file dialog showed";
            }
            return;
        }
        // Stopped before the dialog is touched: choosing the path can run the event loop, and
        // another tick would answer the same dialog twice.
        timer->stop();
        timer->deleteLater();
        velqa::test::choose_in_file_dialog(files, path);
        // QFileDialog's accept is protected while QDialog's is public. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(files)->accept();
    });
    timer->start(10);
}

// A transparent colour needs a format with an alpha channel, so such callers pass ARGB32; the
// default format is opaque.
QImage manage_dialog_filled(QSize size, QColor colour, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

// Finds the first label with exactly this text, at any depth, or gives null, which a test reads as
// the text not being shown.
QLabel* label_with(QWidget* parent, const QString& text)
{
    for (QLabel* label : parent->findChildren<QLabel*>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// Buttons are looked up by their visible text in the same way; the result is null when none has
// it.
QPushButton* button_with(QWidget* parent, const QString& text)
{
    for (QPushButton* button : parent->findChildren<QPushButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

struct ImageDrop {
    bool entered = false;
    bool active = false;
    bool dropped = false;
};

// The counterpart of drag_over for images. The caller keeps the data, which has to live until both
// events are handled. The drop is sent after a refused enter too.
ImageDrop drag_image_over(ImageDropZone* zone, QMimeData* data)
{
    const QPoint middle = zone->rect().center();
    ImageDrop answer;
    QDragEnterEvent enter(middle, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &enter);
    answer.entered = enter.isAccepted();
    answer.active = zone->drag_active;
    QDropEvent drop(QPointF(middle), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(zone, &drop);
    answer.dropped = drop.isAccepted();
    EXPECT_FALSE(zone->drag_active);
    return answer;
}

TEST(ImageFormParts, DraggedDataGivesItsImageDataFirstThenTheFirstLocalImageFile)
{
    QTemporaryDir dir;
    const QString shot = dir.filePath("shot.PNG");
    ASSERT_TRUE(manage_dialog_filled(QSize(7, 5), Qt::red).save(shot, "PNG"));
    // The suffix says PNG but the content does not decode, so the search has to go on to the next
    // url.
    const QString fake = dir.filePath("fake.png");
    {
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    // The reverse case: a real PNG without a suffix. Files are picked by suffix first, so this one
    // is not taken.
    const QString plain = dir.filePath("picture");
    ASSERT_TRUE(manage_dialog_filled(QSize(9, 9), Qt::blue).save(plain, "PNG"));
    struct Case {
        const char* name;
        std::optional<QImage> image_data;
        QList<QUrl> urls;
        QSize expected; // 0 × 0: no image
    };
    // Every source has a size of its own, 3 × 2, 7 × 5 or 9 × 9, so the size of the result tells
    // which one was used. A null QImage reports 0 × 0.
    const Case cases[] = {
        {"image data wins over a url",
         manage_dialog_filled(QSize(3, 2), Qt::green),
         {QUrl::fromLocalFile(shot)},
         QSize(3, 2)},
        {"a suffix in capitals", std::nullopt, {QUrl::fromLocalFile(shot)}, QSize(7, 5)},
        {"an image suffix that is no image moves on",
         std::nullopt,
         {QUrl("https://example.com/a.png"), QUrl::fromLocalFile(fake), QUrl::fromLocalFile(shot)},
         QSize(7, 5)},
        {"a file without an image suffix", std::nullopt, {QUrl::fromLocalFile(plain)}, QSize(0, 0)},
        {"nothing", std::nullopt, {}, QSize(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        if (c.image_data)
            data.setImageData(*c.image_data);
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        EXPECT_EQ(velqa::clipboard::image_from_mime(&data).size(), c.expected);
    }
    EXPECT_TRUE(velqa::clipboard::image_from_mime(nullptr).isNull());
}

TEST(ImageFormParts, APreviewNeverEnlargesAndKeepsTheAspectWithinItsCap)
{
    const int pad = velqa::dialog_px(12);
    struct Case {
        const char* name;
        QSize image;
        int max_height;
        QSize target;
    };
    // At 420 wide the inner area is 396 wide.
    const Case cases[] = {
        {"small: its own size", QSize(40, 20), 340, QSize(40, 20)},
        {"wide: the inner width", QSize(800, 400), 340, QSize(396, 198)},
        {"tall: the edit form's cap", QSize(100, 2000), 340, QSize(17, 340)},
        {"tall: the drop zone's cap", QSize(100, 2000), 240, QSize(12, 240)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImagePreview preview(manage_dialog_filled(c.image, Qt::red), nullptr, c.max_height);
        preview.resize(420, preview.height_for_width(420));
        // The widget is as high as the scaled picture and the padding above and below it, so a
        // small picture leaves no empty space.
        EXPECT_EQ(preview.height_for_width(420), 2 * pad + c.target.height());
        EXPECT_LE(preview.height_for_width(420), 2 * pad + velqa::dialog_px(c.max_height));
        const QRect target = preview.target_rect();
        EXPECT_EQ(target.size(), c.target);
        // Centred across the width: at 420 the middle is pixel 209, and a target 40 wide covers
        // 190 to 229.
        EXPECT_EQ(target.center().x(), (preview.width() - 1) / 2);
    }
}

TEST(ImageFormParts, APreviewScalesItsPictureAgainOnlyWhenItsTargetChanges)
{
    ImagePreview preview(manage_dialog_filled(QSize(800, 400), Qt::red), nullptr, 340);
    preview.resize(420, preview.height_for_width(420));
    EXPECT_FALSE(preview.cache_valid) << "nothing is scaled before the first paint";
    // grab paints the widget, and the first paint fills the cache.
    preview.grab();
    ASSERT_TRUE(preview.cache_valid);
    EXPECT_EQ(QSize(preview.cached_width, preview.cached_height), preview.target_rect().size());
    // The key changes whenever a pixmap is replaced, so equal keys show that the second paint did
    // no scaling.
    const qint64 first = preview.cached_pixmap.cacheKey();
    preview.grab();
    EXPECT_EQ(preview.cached_pixmap.cacheKey(), first) << "the same target keeps its pixmap";
    preview.resize(220, preview.height_for_width(220));
    preview.grab();
    EXPECT_NE(preview.cached_pixmap.cacheKey(), first);
    EXPECT_EQ(QSize(preview.cached_width, preview.cached_height), preview.target_rect().size());
    // The new width limits the picture: 220 less twice 12 leaves 196 at 100 %.
    EXPECT_EQ(preview.cached_width, 220 - 2 * velqa::dialog_px(12));
}

TEST(ImageFormParts, OnlyALeftDoubleClickOnAPreviewAsksForItsPin)
{
    ImagePreview preview(manage_dialog_filled(QSize(40, 20), Qt::red), nullptr, 340);
    preview.resize(420, preview.height_for_width(420));
    QSignalSpy asked(&preview, &ImagePreview::double_clicked);
    // The right button comes first, so a count of 0 shows that this click was ignored and not
    // merely late.
    QTest::mouseDClick(&preview, Qt::RightButton);
    EXPECT_EQ(asked.size(), 0);
    QTest::mouseDClick(&preview, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
}

TEST(ImageFormParts, ATransparentImageShowsTheCheckerboardOfTheTheme)
{
    velqa::UIThemeManager* theme = velqa::UIThemeManager::instance();
    struct Case {
        const char* mode;
        QColor first;
        QColor second;
    };
    const Case cases[] = {{"light", QColor(255, 255, 255), QColor(228, 231, 235)},
                          {"dark", QColor(70, 74, 80), QColor(56, 60, 66)}};
    // The side of one square. The samples below lie one pixel inside a square, away from its
    // edges: the corner square, the one to its right in the other colour, and the one diagonally
    // below in the first colour again.
    const int side = velqa::dialog_px(8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        theme->set_mode(c.mode, false);
        // The format has an alpha channel and every pixel is clear, so what the preview shows is
        // only the board behind the image.
        ImagePreview clear(manage_dialog_filled(QSize(64, 64), Qt::transparent, QImage::Format_ARGB32), nullptr, 340);
        clear.resize(420, clear.height_for_width(420));
        const QImage picture = clear.grab().toImage();
        const QPoint corner = clear.target_rect().topLeft();
        EXPECT_EQ(QColor(picture.pixel(corner + QPoint(1, 1))), c.first);
        EXPECT_EQ(QColor(picture.pixel(corner + QPoint(side + 1, 1))), c.second);
        EXPECT_EQ(QColor(picture.pixel(corner + QPoint(side + 1, side + 1))), c.first);

        ImagePreview opaque(manage_dialog_filled(QSize(64, 64), QColor(200, 10, 10)), nullptr, 340);
        opaque.resize(420, opaque.height_for_width(420));
        const QImage solid = opaque.grab().toImage();
        // Sampled where the second colour would be: an opaque image covers the board completely.
        EXPECT_EQ(QColor(solid.pixel(opaque.target_rect().topLeft() + QPoint(side + 1, 1))), QColor(200, 10, 10));
    }
    theme->set_mode("light", false);
}

TEST_F(ManageDialogTest, WithoutClipboardHistoryTheImageFormSaysSoAndNothingIsRecorded)
{
    const qint64 home = group("Home");
    // The whole test depends on the history being off, so this is checked before the form is
    // built.
    ASSERT_FALSE(manager().is_monitoring());
    ManageDialog* dialog = open();
    dialog->findChild<velqa::SegmentedWidget*>()->setCurrentItem(QStringLiteral("image"));
    ASSERT_TRUE(wait_until([&] { return dialog->parts().image_form->drop_zone() != nullptr; }));
    EXPECT_FALSE(dialog->parts().image_form->drop_zone()->isEnabled());
    EXPECT_FALSE(dialog->parts().image_form->paste_button()->isEnabled());
    EXPECT_FALSE(button_with(dialog, "Choose Image File")->isEnabled());
    EXPECT_TRUE(label_with(dialog, "Turn on clipboard history first: images are saved through it"));
    EXPECT_EQ(dialog->parts().detail->save_button()->text(), "Add");

    // Set up before the click, since the hint blocks the click until it is answered. Afterwards
    // seen holds the title and the text of that hint.
    auto answer = std::make_unique<velqa::test::QuestionAnswerer>("OK");
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(answer->seen.title + " / " + answer->seen.text, "Hint / Please choose an image first");

    // The clipboard and a file are the other two sources.
    QGuiApplication::clipboard()->setText("only text");
    answer = std::make_unique<velqa::test::QuestionAnswerer>("OK");
    // Called directly, because the paste button is disabled while the history is off.
    dialog->parts().image_form->paste_image_from_clipboard();
    EXPECT_EQ(answer->seen.title + " / " + answer->seen.text, "Hint / There is no image on the clipboard");
    EXPECT_FALSE(dialog->parts().image_form->chosen_image());
    // Another program's image, and one this program copied, which comes back as encoded data only.
    QGuiApplication::clipboard()->setImage(manage_dialog_filled(QSize(5, 4), Qt::green));
    dialog->parts().image_form->paste_image_from_clipboard();
    EXPECT_EQ(dialog->parts().image_form->chosen_image().value_or(QImage()).size(), QSize(5, 4));
    velqa::copy_image_to_clipboard(manage_dialog_filled(QSize(6, 4), Qt::green));
    dialog->parts().image_form->paste_image_from_clipboard();
    EXPECT_EQ(dialog->parts().image_form->chosen_image().value_or(QImage()).size(), QSize(6, 4));

    QTemporaryDir dir;
    const QString fake = dir.filePath("fake.png");
    {
        QFile file(fake);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not an image");
    }
    // Two dialogs follow each other here: the timer picks the file, and the answerer closes the
    // hint that the broken file causes.
    answer_file_dialog(fake);
    answer = std::make_unique<velqa::test::QuestionAnswerer>("OK");
    dialog->parts().image_form->choose_image_file();
    EXPECT_EQ(answer->seen.title + " / " + answer->seen.text, "Hint / This file could not be opened as an image");
    EXPECT_EQ(dialog->parts().image_form->chosen_image().value_or(QImage()).size(), QSize(6, 4))
        << "a refused file keeps the image";
    const QString real = dir.filePath("real.bmp");
    ASSERT_TRUE(manage_dialog_filled(QSize(11, 3), Qt::blue).save(real, "BMP"));
    answer_file_dialog(real);
    dialog->parts().image_form->choose_image_file();
    EXPECT_EQ(dialog->parts().image_form->chosen_image().value_or(QImage()).size(), QSize(11, 3));
    ASSERT_TRUE(dialog->parts().image_form->drop_zone()->preview);
    EXPECT_EQ(dialog->parts().image_form->drop_zone()->preview->image.size(), QSize(11, 3));

    // Nobody records the image, so the save gives up at its deadline.
    QElapsedTimer waited;
    waited.start();
    // The click returns at once, with the save pending and the button disabled so that it cannot
    // be started twice.
    dialog->parts().detail->save_button()->click();
    EXPECT_FALSE(dialog->parts().detail->save_button()->isEnabled());
    ASSERT_TRUE(dialog->parts().image_form->pending_save());
    // The pending save looks for its image by the text a stored image has as content, width by
    // height: [11x3].
    EXPECT_EQ(dialog->parts().image_form->pending_save()->content_key, "[11x3]");
    // The hint appears only at the deadline, so it is enough to prepare its answer now, before the
    // wait runs the event loop.
    answer = std::make_unique<velqa::test::QuestionAnswerer>("OK");
    ASSERT_TRUE(wait_until([&] { return !dialog->parts().image_form->pending_save(); }, 15000));
    EXPECT_GE(waited.elapsed(), 3000);
    EXPECT_EQ(answer->seen.title + " / " + answer->seen.text,
              "Failed / The image was not recorded. Make sure clipboard history is turned on.");
    EXPECT_TRUE(dialog->parts().detail->save_button()->isEnabled());
    // After giving up, the timer must be stopped and the button usable again, or the form would
    // keep polling for a save that is over.
    EXPECT_FALSE(dialog->parts().image_form->poll_timer()->isActive());
    EXPECT_TRUE(stored_ids(home).isEmpty());
}

TEST_F(ManageDialogTest, ANewImageGoesThroughTheHistoryIntoItsGroupAndItsFormRenamesIt)
{
    velqa::test::RecordedImages history(manager());
    const qint64 home = group("Home");
    ManageDialog* dialog = open();
    dialog->parts().content_form->title_edit()->set_text("Logo");
    dialog->findChild<velqa::SegmentedWidget*>()->setCurrentItem(QStringLiteral("image"));
    ASSERT_TRUE(wait_until([&] { return dialog->parts().image_form->drop_zone() != nullptr; }));
    EXPECT_EQ(dialog->parts().content_form->title_edit()->text(), "Logo") << "the title survives the change of kind";
    ImageDropZone* zone = dialog->parts().image_form->drop_zone();
    // With the history recording, the zone and the paste button are enabled, and the note warns
    // that saving replaces the clipboard's content.
    EXPECT_TRUE(zone->isEnabled());
    EXPECT_TRUE(dialog->parts().image_form->paste_button()->isEnabled());
    EXPECT_TRUE(label_with(dialog, "The image is saved through clipboard history, so it will replace what is "
                                   "currently on the clipboard"));

    // Drops: what is refused changes nothing, a second image replaces the first.
    QTemporaryDir dir;
    const QString text_file = dir.filePath("notes.txt");
    // PNG data under a .txt name: the suffix decides, so the drop is refused although the file
    // could be decoded.
    ASSERT_TRUE(manage_dialog_filled(QSize(2, 2), Qt::red).save(text_file, "PNG"));
    QMimeData refused;
    refused.setUrls({QUrl::fromLocalFile(text_file)});
    const ImageDrop no = drag_image_over(zone, &refused);
    EXPECT_FALSE(no.entered || no.active || no.dropped);
    EXPECT_FALSE(dialog->parts().image_form->chosen_image());
    EXPECT_FALSE(zone->preview);
    // The zone may delete the replaced preview right away or later through the event loop, so the
    // pointer has to follow it.
    QPointer<ImagePreview> first;
    for (const QSize size : {QSize(20, 10), QSize(31, 17)}) {
        QMimeData data;
        data.setImageData(manage_dialog_filled(size, Qt::darkCyan));
        const ImageDrop yes = drag_image_over(zone, &data);
        EXPECT_TRUE(yes.entered && yes.active && yes.dropped);
        EXPECT_EQ(dialog->parts().image_form->chosen_image().value_or(QImage()).size(), size);
        ASSERT_TRUE(zone->preview);
        EXPECT_EQ(zone->preview->image.size(), size);
        if (!first)
            first = zone->preview;
    }
    EXPECT_TRUE(!first || first->isHidden()) << "the first preview goes";
    // Exactly one preview may remain; the first is taken off the count if it still waits for its
    // deletion.
    EXPECT_EQ(zone->findChildren<ImagePreview*>(QString(), Qt::FindDirectChildrenOnly).size() - (first ? 1 : 0), 1);

    dialog->parts().detail->save_button()->click();
    EXPECT_FALSE(dialog->parts().detail->save_button()->isEnabled());
    // The pending save ends once the image has come back as a history item and has been moved into
    // the group.
    ASSERT_TRUE(wait_until([&] { return !dialog->parts().image_form->pending_save(); }, 15000));
    ASSERT_EQ(stored_ids(home).size(), 1);
    const qint64 id = stored_ids(home).first();
    // The second of the two dropped images was saved, with the title typed before the kind was
    // changed.
    EXPECT_EQ(manager().item(id)->content, "[31x17]");
    EXPECT_EQ(manager().item(id)->title.value_or(QString()), "Logo");
    EXPECT_TRUE(dialog->parts().detail->save_button()->isEnabled());
    EXPECT_FALSE(dialog->parts().image_form->chosen_image()) << "a finished save empties the form";
    EXPECT_FALSE(dialog->parts().image_form->drop_zone()->preview);
    EXPECT_TRUE(dialog->parts().content_form->title_edit()->text().isEmpty());
    EXPECT_EQ(row_ids(dialog->parts().items->list()), QList<qint64>{id});

    // The item's own form: the stored image, what it is, and its actions.
    dialog->parts().lists->open_item(id);
    // A stored image has a plain preview in its form and not a drop zone, since its picture cannot
    // be exchanged there.
    ASSERT_TRUE(dialog->parts().image_form->preview());
    EXPECT_EQ(dialog->parts().image_form->preview()->image.size(), QSize(31, 17));
    EXPECT_EQ(dialog->parts().image_form->preview()->toolTip(), "Double-click to pin it on screen");
    EXPECT_EQ(dialog->parts().detail->save_button()->text(), "Save");
    EXPECT_EQ(dialog->parts().content_form->title_edit()->text(), "Logo");
    // The label's exact text holds the encoded size and the source, which vary, so only its fixed
    // parts are matched.
    bool described = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
        described = described || (label->text().startsWith("31 × 17 · PNG · ") && label->text().contains(" B · From "));
    EXPECT_TRUE(described);
    for (const char* action : {"Copy", "Pin to Screen", "Save As..."}) {
        QPushButton* button = nullptr;
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>()) {
            // The detail pane has a pin button of its own that may carry the same text; it is left
            // out so the form's button is the one checked.
            if (candidate->text() == action && candidate != dialog->parts().detail->pin_button())
                button = candidate;
        }
        ASSERT_TRUE(button) << action;
        EXPECT_TRUE(button->isEnabled()) << action;
    }
    // The clipboard may still hold the image from the save, so it is overwritten first; otherwise
    // the copy could pass without doing anything.
    QGuiApplication::clipboard()->setText("something else");
    dialog->parts().image_form->copy_current_image();
    EXPECT_TRUE(wait_until([] { return velqa::clipboard::system_clipboard_image().size() == QSize(31, 17); }));

    dialog->parts().content_form->title_edit()->set_text("  Company logo ");
    dialog->parts().detail->save_button()->click();
    // The title is trimmed on saving, while the content, and with it the link to the picture,
    // stays as it was.
    EXPECT_EQ(manager().item(id)->title.value_or(QString()), "Company logo");
    EXPECT_EQ(manager().item(id)->content, "[31x17]");
    EXPECT_EQ(stored_ids(home), QList<qint64>{id}) << "an edit adds no item";
}

TEST_F(ManageDialogTest, AnImageAlreadyInAnotherGroupMovesOnlyWhenTheUserSaysSo)
{
    velqa::test::RecordedImages history(manager());
    const qint64 home = group("Home");
    const qint64 work = group("Work");
    const QImage image = manage_dialog_filled(QSize(23, 19), Qt::magenta);
    const qint64 id = history.record(image);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(manager().move_item_to_group(id, home));
    ASSERT_TRUE(manager().update_item(id, "[23x19]", QStringLiteral("Kept")));
    // The save must start in a later second than the item was made, as a real second copy would.
    const qint64 made = manager().item(id)->created_at.toSecsSinceEpoch();
    ASSERT_TRUE(wait_until([&] { return QDateTime::currentSecsSinceEpoch() > made; }, 5000));

    ManageDialog* dialog = open();
    dialog->parts().lists->select_group(work);
    dialog->parts().content_form->on_kind_changed(QStringLiteral("image"));
    ASSERT_TRUE(dialog->parts().image_form->drop_zone());
    struct Case {
        const char* answer;
        qint64 group;
        const char* title;
    };
    // The order counts: No has to leave the item in Home, so that Yes can then move the same item
    // to Work.
    const Case cases[] = {{"No", home, "Kept"}, {"Yes", work, "Moved"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The image and the title are set anew in each round, as the form may have been emptied by
        // the save before.
        dialog->parts().image_form->set_chosen_image(image);
        dialog->parts().content_form->title_edit()->set_text(c.title);
        const velqa::test::QuestionAnswerer answer(c.answer);
        dialog->parts().detail->save_button()->click();
        ASSERT_TRUE(wait_until([&] { return !dialog->parts().image_form->pending_save(); }, 15000));
        EXPECT_EQ(answer.seen.title, "Image Already Saved");
        EXPECT_EQ(answer.seen.text, "This image is already in \"Home\". Move it to \"Work\"?");
        // The group's list holds this one id in both rounds, so saving the same image again made
        // no second item.
        EXPECT_EQ(stored_ids(c.group), QList<qint64>{id});
        EXPECT_EQ(manager().item(id)->title.value_or(QString()), c.title) << "No writes no title";
    }
}

TEST_F(ManageDialogTest, AnImageItemWithoutItsImageStillSavesItsTitle)
{
    const qint64 home = group("Home");
    // The item has the content of an image but no picture was ever stored for it, as after the
    // loss of the original.
    const qint64 id = add_to(home, "[3x3]", "image");
    ManageDialog* dialog = open();
    dialog->parts().lists->open_item(id);
    EXPECT_FALSE(dialog->parts().image_form->preview());
    EXPECT_TRUE(label_with(dialog, "The original image is no longer available"));
    for (const char* action : {"Copy", "Save As..."})
        EXPECT_FALSE(button_with(dialog, action)->isEnabled()) << action;
    // Called past their disabled buttons. Both must return without opening a dialog, as nothing
    // here would answer it.
    dialog->parts().image_form->copy_current_image();
    dialog->parts().image_form->save_current_image_as();
    dialog->parts().content_form->title_edit()->set_text("Lost picture");
    dialog->parts().detail->save_button()->click();
    EXPECT_EQ(manager().item(id)->title.value_or(QString()), "Lost picture");
    EXPECT_EQ(manager().item(id)->content, "[3x3]") << "an unknown size keeps the content";
}

TEST(DeleteGroupQuestion, TranslatesEachSentenceOnItsOwn)
{
    // The translator wraps whatever it is asked for in angle brackets, so the result shows that it
    // was called once per sentence and that the line break is added outside the translated texts.
    const QString text = velqa::clipboard::delete_group_confirmation_text(
        [](const char* source) { return QStringLiteral("<%1>").arg(QString::fromUtf8(source)); });
    EXPECT_EQ(text, "<Are you sure you want to delete this group?>\n"
                    "<Items in the group will be moved back to clipboard history.>");
}

} // namespace

namespace {

// The content list is manage_dialog_filled with ids and each row reads its record when asked for: every row
// still shows its own title, far down the list too; the search finds a word past the part of a
// long text a row holds; a row's kind still decides where it may be moved; and a row whose item
// went away meanwhile shows nothing instead of another's.
TEST_F(ManageDialogTest, RowsReadAsTheyAreShownStillShowSearchAndMoveAsTheirItems)
{
    const qint64 work = group("Work");
    const qint64 launch = group("Launch", 1);
    QList<qint64> ids;
    for (int k = 0; k < 700; ++k)
        ids << add_to(work, QStringLiteral("row number %1").arg(k));
    // Three times the length a row keeps, and then the words to be found, so a search through the
    // rows' own texts would miss them.
    const QString long_text = QString(3 * velqa::clipboard::kRowTextLength, QLatin1Char('z')) + " hidden word";
    const qint64 long_id = add_to(work, long_text);
    const qint64 link = add_to(work, "https://example.org/a");
    ManageDialog* dialog = open();
    ReorderListView* list = dialog->parts().items->list();
    // 700 numbered rows, the long text in row 700 and the link in row 701.
    ASSERT_EQ(list->row_count(), 702);
    EXPECT_EQ(row_ids(list), stored_ids_all(work));
    // Rows from the start, the middle and the end are read out of the order in which a user would
    // scroll to them.
    for (const int row : {0, 255, 256, 500, 699, 700, 701}) {
        const qint64 id = list->id_at_row(row).value_or(-1);
        const std::optional<velqa::clipboard::ClipboardItem> item = manager().item(id);
        ASSERT_TRUE(item) << row;
        EXPECT_EQ(list->row_index(row).data().toString(), velqa::clipboard::item_display_title(*item)) << row;
    }

    dialog->parts().items->search_edit()->setText("HIDDEN word");
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "1 of 702 items");
    EXPECT_FALSE(list->isRowHidden(list->row_of_id(long_id)));
    // Matches 69 and 690 to 699, eleven rows in all.
    dialog->parts().items->search_edit()->setText("row number 69");
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "11 of 702 items");
    dialog->parts().items->search_edit()->clear();
    EXPECT_EQ(dialog->parts().items->count_label()->text(), "702 items");
    for (int row = 0; row < list->row_count(); ++row)
        ASSERT_FALSE(list->isRowHidden(row)) << row;

    // Decided by the kind of the item alone: the link may go to the launch group, the plain text
    // may not, though neither row has to be on screen.
    EXPECT_TRUE(dialog->parts().lists->can_move_item_to_group(link, launch));
    EXPECT_FALSE(dialog->parts().lists->can_move_item_to_group(ids.front(), launch));

    // Gone from the store after the list was manage_dialog_filled, before its row was first read.
    dialog->parts().lists->refresh_contents();
    // The row numbers equal the texts' numbers here, so rows 649 and 651 prove that the gap did
    // not shift the neighbours.
    const qint64 gone = list->id_at_row(650).value_or(-1);
    ASSERT_TRUE(manager().delete_item(gone));
    EXPECT_EQ(list->row_index(650).data().toString(), QString());
    EXPECT_EQ(list->row_index(649).data().toString(), "row number 649");
    EXPECT_EQ(list->row_index(651).data().toString(), "row number 651");
}

TEST_F(ManageDialogTest, ARowMovedInALongListStillShowsItsOwnItem)
{
    const qint64 work = group("Work");
    for (int k = 0; k < 600; ++k)
        add_to(work, QStringLiteral("row number %1").arg(k));
    ManageDialog* dialog = open();
    ReorderListView* list = dialog->parts().items->list();
    const QList<qint64> before = row_ids(list);
    ASSERT_EQ(before.size(), 600);
    // The first row goes to the end while the rows below the first screenful are still unread,
    // so every row they hold stands one place above where the list was filled.
    ASSERT_TRUE(list->move_row(0, list->row_count()));
    // The old order without its first id, followed by that id: 1 to 599 and then 0.
    const QList<qint64> moved = before.mid(1) + before.mid(0, 1);
    EXPECT_EQ(row_ids(list), moved);
    EXPECT_EQ(stored_ids_all(work), moved) << "the store holds the new order";
    EXPECT_EQ(list->current_row(), 599) << "the moved row stays current";
    // Compared with the moved order by id; a row that still read by its old position would show
    // the text of its neighbour.
    for (const int row : {0, 1, 300, 598, 599}) {
        const std::optional<velqa::clipboard::ClipboardItem> item = manager().item(moved[row]);
        ASSERT_TRUE(item) << row;
        EXPECT_EQ(list->row_index(row).data().toString(), velqa::clipboard::item_display_title(*item)) << row;
    }
}

} // namespace
