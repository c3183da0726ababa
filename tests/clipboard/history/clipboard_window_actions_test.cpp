// The history window's item actions on the test desktop over a real store: the context menus
// and their run-time ids, dragging items out, saving items as files, showing a file's folder,
// the quick edit, the settings panel and the frameless resize and move.
#include "clipboard/emoji/emoji_grid.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_actions.h"
#include "clipboard/history/history_commands.h"
#include "clipboard/history/history_drag.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/quick_edit_popup.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/history/setting_panel.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard/theme/theme_manager.h"
#include "clipboard_reader.h"
#include "input/shortcut_manager.h"
#include "pin/pin_manager.h"
#include "platform/integration.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/file_dialog_choice.h"
#include "tests/support/gallery_page.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

using velqa::clipboard::ClipboardItem;
using velqa::clipboard::ClipboardWindow;
using velqa::clipboard::HistoryActions;
using velqa::clipboard::HistoryMenu;
using velqa::clipboard::QuickEditResult;
using velqa::test::wait_until;

// Takes the folders the desktop would open.
class OpenedFolders : public QObject {
    Q_OBJECT

  public:
    OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    QList<QUrl> urls;

  public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

// Remembers the drags instead of running them: a real drag would wait for a drop.
class DragRecordingWindow : public ClipboardWindow {
  public:
    void start_item_drag(qint64 id) override { dragged.push_back(id); }
    QList<qint64> dragged;
};

class WindowActionsTest : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        settings()->set_value(QStringLiteral("clipboard_auto_paste"), false);
        settings()->set_value(QStringLiteral("clipboard_close_after_paste"), false);
        velqa::clipboard::ThemeManager::instance()->set_theme(QStringLiteral("light"));
        // The English file: counted texts take their singular or plural form from it.
        ASSERT_TRUE(velqa::set_language(QStringLiteral("en")));
        QSettings(settings()->store()->fileName(), QSettings::IniFormat).remove(QStringLiteral("clipboard_window"));
        velqa::ShortcutManager::instance()->candidate_windows_source = [this] {
            return window ? QList<QWidget*>{window.get()} : QList<QWidget*>{};
        };
    }

    void TearDown() override
    {
        window.reset();
        ManagerTest::TearDown();
    }

    static velqa::ToolSettingsManager* settings() { return world().settings; }

    DragRecordingWindow& open(int rows)
    {
        if (!window)
            window = std::make_unique<DragRecordingWindow>();
        window->show();
        EXPECT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        EXPECT_TRUE(wait_until([&] { return window->list()->count() == rows; }));
        return *window;
    }

    // Oldest first, so the returned list is in row order, newest first.
    static QList<qint64> add_texts(const QStringList& texts)
    {
        QList<qint64> ids;
        for (const QString& text : texts)
            ids.push_front(add(text));
        return ids;
    }

    static QString file_content(const QStringList& paths)
    {
        QStringList quoted;
        for (const QString& path : paths)
            quoted << QStringLiteral("\"%1\"").arg(path);
        return QStringLiteral("{\"files\":[%1]}").arg(quoted.join(QLatin1Char(',')));
    }

    // The labels of the menu that opens inside run, each submenu's labels after a ">".
    static QStringList menu_labels(const std::function<void()>& run)
    {
        QStringList labels;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(wait_until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                labels << action->text();
                if (action->menu())
                    for (const QAction* child : action->menu()->actions())
                        if (!child->isSeparator())
                            labels << QStringLiteral("> ") + child->text();
            }
            menu->close();
        });
        run();
        return labels;
    }

    // Answers the next modal file dialog with path; an empty path cancels it.
    static void answer_file_dialog(const QString& path)
    {
        QTimer::singleShot(0, [path] {
            ASSERT_TRUE(wait_until([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            velqa::test::choose_in_file_dialog(dialog, path);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    velqa::clipboard::SystemClipboardLink link{velqa::platform::integration().clipboard()};
    std::unique_ptr<DragRecordingWindow> window;
};

TEST_F(WindowActionsTest, ItemMenuShowsOnlyWhatCanRunAndMarkedRowsGetTheMarkedMenu)
{
    const QList<qint64> ids = add_texts({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    ClipboardWindow& shown = open(3);
    const QPoint at = shown.list()->visualItemRect(shown.list()->item(0)).center();

    // The full edit belongs to a group's own order; outside one it is left out.
    const QStringList item = menu_labels([&] { shown.show_item_context_menu(ids[0], at); });
    EXPECT_TRUE(item.contains(QStringLiteral("Paste")));
    EXPECT_TRUE(item.contains(QStringLiteral("Quick Edit")));
    EXPECT_TRUE(item.contains(QStringLiteral("Delete")));
    EXPECT_TRUE(item.contains(QStringLiteral("Pin to Screen")));
    EXPECT_FALSE(item.contains(QStringLiteral("Edit")));
    // The special-paste submenu offers the stored list's shown text options.
    EXPECT_TRUE(item.contains(QStringLiteral("Special Paste")));
    EXPECT_TRUE(item.contains(QStringLiteral("> Paste Plain Text")));
    EXPECT_TRUE(item.contains(QStringLiteral("> SQL IN Clause")));
    EXPECT_FALSE(item.contains(QStringLiteral("> Extract Digits"))) << "off in the default list";
    EXPECT_FALSE(item.contains(QStringLiteral("> File Name"))) << "a file option on a text";

    // Right on a marked row while two are marked: the marked menu, the marks kept.
    shown.selection()->toggle_mark(ids[0]);
    shown.selection()->toggle_mark(ids[2]);
    const QStringList marked = menu_labels([&] { shown.show_item_context_menu(ids[2], at); });
    EXPECT_TRUE(marked.contains(QStringLiteral("Paste Selected")));
    EXPECT_TRUE(marked.contains(QStringLiteral("Delete Selected")));
    EXPECT_EQ(shown.selection()->mark_count(), 2);

    // Right on an unmarked row: the marks go, the item menu opens.
    const QStringList other = menu_labels([&] { shown.show_item_context_menu(ids[1], at); });
    EXPECT_TRUE(other.contains(QStringLiteral("Quick Edit")));
    EXPECT_EQ(shown.selection()->mark_count(), 0);

    // The right button (the "menu" mouse action) opens it on the row under the pointer.
    QWidget* viewport = shown.list()->viewport();
    const QStringList clicked = menu_labels([&] { QTest::mouseClick(viewport, Qt::RightButton, {}, at); });
    EXPECT_TRUE(clicked.contains(QStringLiteral("Paste")));
}

TEST_F(WindowActionsTest, RunTimeIdsParseTheirNumberOrDoNothing)
{
    const auto group = manager().create_group(QStringLiteral("Work"), std::nullopt, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(group);
    const QList<qint64> ids = add_texts({QStringLiteral("second"), QStringLiteral("mixed Case")});
    ClipboardWindow& shown = open(2);

    const struct {
        const char* action;
        bool resolves;
    } cases[] = {
        {"move_to_group_x1", false},        {"move_to_group_", false},          {"color_paste_three", false},
        {"color_paste_99999999999", false}, {"unknown_action", false},          {"remove_from_group", true},
        {"transform_uppercase", true},      {"special_paste_plain_text", true}, {"file_paste_links", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(bool(shown.actions()->menu_handler(HistoryMenu::item, {ids[0]}, QLatin1String(c.action))),
                  c.resolves);
    }

    // A parsed group id moves the item; the marked menu moves all and drops the marks.
    shown.actions()->menu_handler(HistoryMenu::item, {ids[0]}, QStringLiteral("move_to_group_%1").arg(*group))();
    EXPECT_EQ(manager().item(ids[0])->group_id, group);
    shown.actions()->menu_handler(HistoryMenu::item, {ids[0]}, QStringLiteral("remove_from_group"))();
    EXPECT_EQ(manager().item(ids[0])->group_id, std::nullopt);
    shown.selection()->toggle_mark(ids[0]);
    shown.selection()->toggle_mark(ids[1]);
    EXPECT_FALSE(shown.actions()->menu_handler(HistoryMenu::marked, ids, QStringLiteral("move_to_group_")));
    shown.actions()->menu_handler(HistoryMenu::marked, ids, QStringLiteral("move_to_group_%1").arg(*group))();
    EXPECT_EQ(manager().item(ids[1])->group_id, group);
    EXPECT_EQ(shown.selection()->mark_count(), 0);

    // A transform pastes the transformed text and reports the item as pasted.
    QList<qint64> pasted;
    QObject::connect(shown.actions(), &HistoryActions::item_pasted, [&](qint64 id) { pasted << id; });
    shown.actions()->menu_handler(HistoryMenu::item, {ids[0]}, QStringLiteral("transform_uppercase"))();
    ASSERT_TRUE(wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "MIXED CASE"; }));
    EXPECT_EQ(pasted, QList<qint64>{ids[0]});
}

TEST_F(WindowActionsTest, DeletingAskedFromTheMenuNamesTheCountInItsNumber)
{
    const QList<qint64> ids =
        add_texts({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    ClipboardWindow& shown = open(4);
    struct Case {
        QList<qint64> ids;
        QString asked;
    };
    const Case cases[] = {{ids.mid(0, 1), QStringLiteral("Are you sure you want to delete the 1 selected item?")},
                          {ids.mid(1, 2), QStringLiteral("Are you sure you want to delete the 2 selected items?")}};
    for (const Case& c : cases) {
        QString text;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(
                wait_until([] { return qobject_cast<velqa::StandardDialog*>(QApplication::activeModalWidget()); }));
            auto* dialog = qobject_cast<velqa::StandardDialog*>(QApplication::activeModalWidget());
            text = dialog->text_label->text();
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == QLatin1String("Yes"))
                    button->click();
        });
        shown.actions()->menu_handler(HistoryMenu::marked, c.ids, QStringLiteral("delete_marked"))();
        EXPECT_EQ(text, c.asked);
        for (const qint64 id : c.ids)
            EXPECT_FALSE(manager().item(id));
    }
    EXPECT_TRUE(manager().item(ids[3]));
}

TEST_F(WindowActionsTest, DragTakesThePressedItemOrEveryMarkedOneWithContent)
{
    const qint64 empty_files = add(file_content({}), QStringLiteral("file"));
    const QList<qint64> ids = add_texts({QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")});
    DragRecordingWindow& shown = open(4);
    const auto item_ids = [](const QList<ClipboardItem>& items) {
        QList<qint64> out;
        for (const ClipboardItem& item : items)
            out << item.id;
        return out;
    };

    shown.selection()->toggle_mark(ids[0]);
    shown.selection()->toggle_mark(ids[2]);
    EXPECT_EQ(item_ids(shown.drag()->items(ids[1])), QList<qint64>{ids[1]}) << "an unmarked row drags alone";
    shown.selection()->toggle_mark(empty_files);
    EXPECT_EQ(item_ids(shown.drag()->items(ids[2])), (QList<qint64>{ids[0], ids[2]}))
        << "the marked rows in list order, without the one that has nothing to hand out";
    shown.selection()->clear_marks();

    // A left press moved past the start-drag distance starts the drag from the pressed row.
    QWidget* viewport = shown.list()->viewport();
    const QPoint start = shown.list()->visualItemRect(shown.list()->item(1)).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    const QPoint far = start + QPoint(QApplication::startDragDistance() + 2, 0);
    QMouseEvent move(QEvent::MouseMove, far, viewport->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, far);
    EXPECT_EQ(shown.dragged, QList<qint64>{ids[1]});
    EXPECT_TRUE(shown.isVisible()) << "a drag is no click: nothing was pasted";
}

TEST_F(WindowActionsTest, DragImageIsTheRowNarrowedWithItsHotSpotScaled)
{
    const QList<qint64> ids = add_texts({QStringLiteral("a row to drag")});
    DragRecordingWindow& shown = open(1);
    shown.resize(700, 600);
    ASSERT_TRUE(wait_until([&] { return shown.list()->viewport()->width() > 600; }));
    const QRect row = shown.list()->visualItemRect(shown.list()->item(0));
    ASSERT_GT(row.width(), 240);

    const velqa::clipboard::DragImage one = shown.drag()->render_pixmap(ids[0], 1);
    ASSERT_FALSE(one.pixmap.isNull());
    EXPECT_EQ(int(std::lround(one.pixmap.deviceIndependentSize().width())), 240);
    EXPECT_GE(one.hot_spot.x(), 0);
    EXPECT_LT(one.hot_spot.x(), 240);
    EXPECT_LT(one.hot_spot.y(), int(one.pixmap.deviceIndependentSize().height()));

    // Several items: the badge's accent colour sits in the top-right corner.
    const QImage badge = shown.drag()->render_pixmap(ids[0], 3).pixmap.toImage();
    const qreal ratio = badge.devicePixelRatio();
    // Inside the circle near its top left, clear of the digit, above where a narrowed row may end.
    const QPoint inside(int((240 - 4 - 16) * ratio), int((4 + 5) * ratio));
    ASSERT_GT(badge.height(), 8);
    EXPECT_EQ(badge.pixelColor(inside), QColor(shown.theme().colors.accent));
    EXPECT_NE(one.pixmap.toImage().pixelColor(inside), QColor(shown.theme().colors.accent));

    EXPECT_TRUE(shown.drag()->render_pixmap(987654, 1).pixmap.isNull()) << "an id without a row has no image";
}

TEST_F(WindowActionsTest, TextSavedWithoutSuffixGetsTxtAndTheFolderIsRemembered)
{
    const QList<qint64> ids = add_texts({QStringLiteral("saved text ✓")});
    ClipboardWindow& shown = open(1);
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"note", "note.txt"}, {"note.md", "note.md"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        answer_file_dialog(folder.filePath(QLatin1String(c.chosen)));
        shown.actions()->save_item_to_file(ids[0]);
        QFile written(folder.filePath(QLatin1String(c.written)));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(written.readAll()), QStringLiteral("saved text ✓"));
    }
    EXPECT_EQ(settings()->value(QStringLiteral("save_dialog_last_dir")).toString(),
              QDir::toNativeSeparators(folder.path()));
    EXPECT_EQ(HistoryActions::last_save_folder(), QDir::toNativeSeparators(folder.path()));
}

TEST_F(WindowActionsTest, SavingIntoAFolderCopiesWhatIsThereAndNamesWhatIsGone)
{
    const QString source = folder.filePath(QStringLiteral("source.txt"));
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
    file.close();
    const QString gone = folder.filePath(QStringLiteral("gone.txt"));
    const qint64 files = add(file_content({source, gone}), QStringLiteral("file"));
    ClipboardWindow& shown = open(1);
    const QString target = folder.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QDir().mkpath(target));

    QString message;
    answer_file_dialog(target);
    ASSERT_TRUE(shown.actions()->save_items_to_folder({*shown.controller()->rows().loaded_item(files)}));
    // The report comes once the copy is done, as a modal box: looked for on every turn.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<velqa::StandardDialog*>(QApplication::activeModalWidget())) {
            message = dialog->text_label->text();
            dialog->accept();
        }
    });
    poll.start(10);
    ASSERT_TRUE(wait_until([&] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QStringLiteral("1 file is no longer where it was and was skipped."));
    EXPECT_TRUE(QFile::exists(QDir(target).filePath(QStringLiteral("source.txt"))));

    answer_file_dialog(QString());
    EXPECT_FALSE(shown.actions()->save_items_to_folder({*shown.controller()->rows().loaded_item(files)}))
        << "no folder chosen";
    EXPECT_FALSE(shown.actions()->save_items_to_folder({}));
}

TEST_F(WindowActionsTest, FileLocationOpensTheFolderOrTheOneThatWouldHoldIt)
{
    const QString sub = folder.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const qint64 a_folder = add(file_content({sub}), QStringLiteral("file"));
    const qint64 missing =
        add(file_content({QDir(sub).filePath(QStringLiteral("nothing.txt"))}), QStringLiteral("file"));
    const qint64 nowhere = add(file_content({QStringLiteral("/no/such/folder/x.txt")}), QStringLiteral("file"));
    const qint64 broken = add(QStringLiteral("{not json"), QStringLiteral("file"));
    ClipboardWindow& shown = open(4);
    OpenedFolders opened;
    for (const qint64 id : {a_folder, missing, nowhere, broken})
        shown.actions()->show_file_location(id);
    ASSERT_TRUE(wait_until([&] { return opened.urls.size() == 2; }));
    // One more event-loop turn shows that the other two open nothing.
    bool turned = false;
    QTimer::singleShot(0, [&] { turned = true; });
    ASSERT_TRUE(wait_until([&] { return turned; }));
    EXPECT_EQ(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(sub), QUrl::fromLocalFile(sub)}));
    EXPECT_TRUE(shown.isVisible());
}

TEST_F(WindowActionsTest, QuickEditEndingsSaveOrPasteAsAsked)
{
    const QList<qint64> ids = add_texts({QStringLiteral("original")});
    ClipboardWindow& shown = open(1);
    const qint64 id = ids[0];

    // Paste without saving: the edited text goes to the clipboard, the item stays.
    shown.apply_quick_edit_result(QuickEditResult{id, QStringLiteral("edited once"), true, false, false});
    ASSERT_TRUE(
        wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "edited once"; }));
    EXPECT_EQ(manager().item(id)->content, QStringLiteral("original"));

    // Cancelled: nothing changes and the list has the focus again.
    shown.apply_quick_edit_result(QuickEditResult{id, std::nullopt, false, true, false});
    EXPECT_EQ(manager().item(id)->content, QStringLiteral("original"));

    // Saved and pasted: the item takes the text, then pastes it.
    shown.apply_quick_edit_result(QuickEditResult{id, QStringLiteral("saved"), true, true, false});
    EXPECT_EQ(manager().item(id)->content, QStringLiteral("saved"));
    ASSERT_TRUE(wait_until([&] { return velqa::test::read_clipboard(QStringLiteral("UTF8_STRING")) == "saved"; }));
}

TEST_F(WindowActionsTest, QuickEditOpensFromItsKeyOnTextOnly)
{
    settings()->set_inapp_shortcut(QStringLiteral("inapp_clipboard_quick_edit"), QStringLiteral("F2"));
    const qint64 image = add(QStringLiteral("[40x30]"), QStringLiteral("image"));
    const qint64 text = add(QStringLiteral("quick"));
    ClipboardWindow& shown = open(2);
    EXPECT_FALSE(shown.mouse()->action_applies(QStringLiteral("quick_edit"), image));
    EXPECT_TRUE(shown.mouse()->action_applies(QStringLiteral("quick_edit"), text));

    shown.selection()->set_cursor_row(1);
    QTest::keyClick(shown.list(), Qt::Key_F2);
    EXPECT_FALSE(shown.quick_edit_open()) << "an image is not edited in place";
    shown.selection()->set_cursor_row(0);
    QTest::keyClick(shown.list(), Qt::Key_F2);
    ASSERT_TRUE(wait_until([&] { return shown.quick_edit_open(); }));
    shown.hide();
    EXPECT_FALSE(shown.quick_edit_open()) << "hiding the window ends the edit";
}

// A text's control characters and CR LF line ends survive its quick edit: saved unchanged it
// stays as it was, and text typed into it keeps them.
TEST_F(WindowActionsTest, QuickEditKeepsControlCharactersAndLineEnds)
{
    settings()->set_inapp_shortcut(QStringLiteral("inapp_clipboard_quick_edit"), QStringLiteral("F2"));
    settings()->set_inapp_shortcut(QStringLiteral("inapp_clipboard_edit_save"), QStringLiteral("ctrl+enter"));
    const QString text =
        QStringLiteral("a") + QChar(0x03) + QStringLiteral("b") + QChar(0x9B) + QChar(0x7F) + QStringLiteral("\r\nc");
    const qint64 id = add(text);
    ClipboardWindow& shown = open(1);
    for (const QString& typed : {QString(), QStringLiteral("d")}) {
        SCOPED_TRACE(typed.toStdString());
        shown.selection()->set_cursor_row(0);
        QTest::keyClick(shown.list(), Qt::Key_F2);
        ASSERT_TRUE(wait_until([&] { return shown.quick_edit_open(); }));
        QTextEdit* editor = shown.findChild<velqa::clipboard::QuickEditPopup*>()->findChild<QTextEdit*>();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(shown.quick_edit_open());
        EXPECT_EQ(manager().item(id)->content, text + typed);
    }
}

// The search key moves the focus between the search box and the list, and on the emoji page
// between the search box and the page's grid.
TEST_F(WindowActionsTest, TheSearchKeyMovesTheFocusOverTheListOrTheEmojiPage)
{
    settings()->set_inapp_shortcut(QStringLiteral("inapp_clipboard_search"), QStringLiteral("F3"));
    add_texts({QStringLiteral("one")});
    ClipboardWindow& shown = open(1);
    // Focus moves only once the window is active, which the window manager decides a moment
    // after the window shows.
    shown.activateWindow();
    ASSERT_TRUE(wait_until([&] { return shown.isActiveWindow(); }));
    QWidget* edit = shown.search()->edit();
    const auto focus_after_key = [&](QWidget* from, QWidget* to) {
        QTest::keyClick(from, Qt::Key_F3);
        return wait_until([to] { return to->hasFocus(); });
    };
    shown.list()->setFocus();
    ASSERT_TRUE(wait_until([&] { return shown.list()->hasFocus(); }));
    EXPECT_TRUE(focus_after_key(shown.list(), edit));
    EXPECT_TRUE(focus_after_key(edit, shown.list()));

    shown.search()->emoji_toggle()->click();
    ASSERT_TRUE(wait_until([&] { return shown.parts()->emoji_mode(); }));
    QWidget* grid = shown.parts()->emoji_page()->grid();
    shown.parts()->emoji_page()->focus_grid();
    ASSERT_TRUE(wait_until([&] { return grid->hasFocus(); }));
    EXPECT_TRUE(focus_after_key(grid, edit));
    EXPECT_TRUE(focus_after_key(edit, grid));
}

// The middle button (the "pin" mouse action), the item menu and the marked menu all pin; a file
// item whose files are gone has nothing to pin, so its middle click pins nothing.
TEST_F(WindowActionsTest, RowsPinFromTheMiddleButtonAndBothMenus)
{
    velqa::PinManager::instance()->close_all();
    const qint64 gone = add(file_content({folder.filePath(QStringLiteral("gone.txt"))}), QStringLiteral("file"));
    const QList<qint64> ids = add_texts({QStringLiteral("pinned by menu"), QStringLiteral("marked one"),
                                         QStringLiteral("marked two"), QStringLiteral("pinned by click")});
    ClipboardWindow& shown = open(5);
    const auto pinned = [](const char* text) {
        return wait_until([text] { return velqa::PinManager::instance()->find_text_pin(QLatin1String(text)); });
    };

    QWidget* viewport = shown.list()->viewport();
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, shown.list()->visualItemRect(shown.list()->item(0)).center());
    EXPECT_TRUE(pinned("pinned by click"));
    EXPECT_FALSE(shown.mouse()->action_applies(QStringLiteral("pin"), gone));

    shown.actions()->menu_handler(HistoryMenu::item, {ids[3]}, QStringLiteral("pin_image"))();
    EXPECT_TRUE(pinned("pinned by menu"));

    shown.selection()->toggle_mark(ids[1]);
    shown.selection()->toggle_mark(ids[2]);
    shown.actions()->menu_handler(HistoryMenu::marked, {ids[1], ids[2]}, QStringLiteral("pin_marked"))();
    EXPECT_EQ(shown.selection()->mark_count(), 0) << "pinning leaves multi-select";
    EXPECT_TRUE(pinned("marked two"));
    EXPECT_TRUE(pinned("marked one"));
    EXPECT_EQ(velqa::PinManager::instance()->count(), 4);
    velqa::PinManager::instance()->close_all();
}

// Inside a group the full edit opens the manage dialog on the item: from the item menu, and from
// the quick-edit key on an item that cannot be edited in place.
TEST_F(WindowActionsTest, InAGroupTheFullEditOpensTheManageDialogOnTheItem)
{
    settings()->set_inapp_shortcut(QStringLiteral("inapp_clipboard_quick_edit"), QStringLiteral("F2"));
    settings()->set_value(QStringLiteral("clipboard_hide_grouped_in_history"), false);
    velqa::clipboard::ManageDialog::destroy_instance();
    const auto group = manager().create_group(QStringLiteral("Work"), std::nullopt, std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(group);
    const qint64 image = add(QStringLiteral("[40x30]"), QStringLiteral("image"));
    const qint64 text = add(QStringLiteral("grouped text"));
    ASSERT_TRUE(manager().move_items_to_group({image, text}, group));
    ClipboardWindow& shown = open(2);

    // In the history the key goes on unhandled and no dialog opens.
    shown.selection()->set_cursor_row(1);
    QTest::keyClick(shown.list(), Qt::Key_F2);
    EXPECT_FALSE(velqa::clipboard::ManageDialog::existing_instance());

    shown.controller()->pages().set_current_group(group);
    ASSERT_TRUE(wait_until([&] { return shown.list()->count() == 2; }));
    const QPoint at = shown.list()->visualItemRect(shown.list()->item(0)).center();
    EXPECT_TRUE(menu_labels([&] { shown.show_item_context_menu(text, at); }).contains(QStringLiteral("Edit")));
    shown.actions()->menu_handler(HistoryMenu::item, {text}, QStringLiteral("edit_item"))();
    velqa::clipboard::ManageDialog* dialog = velqa::clipboard::ManageDialog::existing_instance();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->context().selection.detail_item, text);
    dialog->close();

    const int image_row = shown.list()->item(0)->data(Qt::UserRole).toLongLong() == image ? 0 : 1;
    shown.selection()->set_cursor_row(image_row);
    QTest::keyClick(shown.list(), Qt::Key_F2);
    EXPECT_FALSE(shown.quick_edit_open());
    EXPECT_TRUE(wait_until([&] { return dialog->isVisible(); }));
    EXPECT_EQ(dialog->context().selection.detail_item, image);
    velqa::clipboard::ManageDialog::destroy_instance();
}

TEST_F(WindowActionsTest, SettingsButtonOpensThePanelAndMarksItselfWhileOpen)
{
    add(QStringLiteral("x"));
    ClipboardWindow& shown = open(1);
    shown.search()->menu_button()->click();
    ASSERT_TRUE(wait_until([&] { return shown.setting_panel() && shown.setting_panel()->isVisible(); }));
    EXPECT_TRUE(shown.search()->menu_button()->property("panelOpen").toBool());
    shown.setting_panel()->close();
    ASSERT_TRUE(wait_until([&] { return !shown.setting_panel(); }));
    EXPECT_FALSE(shown.search()->menu_button()->property("panelOpen").toBool());
}

TEST_F(WindowActionsTest, EdgesResizeAndTheMoveHandleMovesTheWindow)
{
    add(QStringLiteral("x"));
    ClipboardWindow& shown = open(1);
    shown.move(200, 150);
    ASSERT_TRUE(wait_until([&] { return shown.pos() == QPoint(200, 150); }));
    const QSize before = shown.size();
    // The events as the window receives them, wherever the desktop's pointer is.
    const auto send = [&](QWidget* to, QEvent::Type type, QPoint local, Qt::MouseButtons held) {
        const QPoint global = to->mapToGlobal(local);
        QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(to, &event);
    };
    const QPoint corner(shown.width() - 2, shown.height() - 2);
    send(&shown, QEvent::MouseButtonPress, corner, Qt::LeftButton);
    send(&shown, QEvent::MouseMove, corner + QPoint(40, 30), Qt::LeftButton);
    send(&shown, QEvent::MouseButtonRelease, corner + QPoint(40, 30), Qt::NoButton);
    ASSERT_TRUE(wait_until([&] { return shown.size() == before + QSize(40, 30); }));

    // Only the move handle drags the window; the list keeps its presses.
    QWidget* handle = shown.search()->filter_row()->parentWidget();
    shown.set_move_handle(handle);
    const QPoint inside(shown.width() / 2, shown.height() / 2);
    const QPoint on_handle = handle->mapFrom(&shown, inside);
    send(handle, QEvent::MouseButtonPress, on_handle, Qt::LeftButton);
    send(handle, QEvent::MouseMove, on_handle + QPoint(25, 15), Qt::LeftButton);
    send(handle, QEvent::MouseButtonRelease, on_handle + QPoint(25, 15), Qt::NoButton);
    EXPECT_TRUE(wait_until([&] { return shown.pos() == QPoint(225, 165); })) << shown.x() << "," << shown.y();
}

TEST_F(WindowActionsTest, PicturesOfTheItemMenuLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    const qint64 id = add(QStringLiteral("https://example.org/docs/start"));
    for (int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        QList<velqa::test::GalleryShot> shots;
        for (const char* theme : {"light", "dark"}) {
            velqa::clipboard::ThemeManager::instance()->set_theme(QString::fromLatin1(theme));
            window.reset();
            ClipboardWindow& shown = open(1);
            QImage shot;
            QTimer::singleShot(0, [&] {
                ASSERT_TRUE(wait_until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QCoreApplication::processEvents();
                shot = menu->grab().toImage();
                menu->close();
            });
            shown.show_item_context_menu(id, QPoint(10, 10));
            shots.push_back({QString::fromLatin1(theme), shot});
        }
        const QImage page =
            velqa::test::compose_gallery_page(QStringLiteral("Clipboard item menu, %1 %").arg(percent), shots);
        EXPECT_TRUE(page.save(
            QStringLiteral("%1/clipboard_item_menu_%2.png").arg(QString::fromLocal8Bit(folder)).arg(percent)));
    }
    velqa::UIScaleManager::instance()->set_percent(100);
}

} // namespace

#include "clipboard_window_actions_test.moc"
