// The clipboard page inside the settings window over a throw-away settings.ini and a real
// clipboard store: what the page shows for stored values and for the store's state, what a
// change writes as a second reader of the file sees it, clearing from the page's button, the
// clipboard window's theme menu and look, and the multi-paste separator's round trips.
#include "manager_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "wait_until.h"

#include "settings_dialog/pages/clipboard_appearance.h"
#include "settings_dialog/pages/clipboard_page.h"
#include "settings_dialog/pages/multi_paste_separator.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/search/search_index.h"
#include "tests/settings_dialog/dialog_fixture.h"

#include "clipboard/paste/paste_options.h"
#include "clipboard/paste/paste_options_dialog.h"
#include "clipboard/storage/clipboard_storage_actions.h"
#include "clipboard/storage/storage_paths.h"
#include "clipboard/theme/clipboard_theme.h"
#include "clipboard/theme/theme_manager.h"
#include "platform/fake/fake_integration.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/setting_card_group.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace velqa::test {
namespace {

// Position of the page in the window's stack, needed to build it, to find its scroll area and to
// make it current.
constexpr int kClipboard = 2;
// What the size label reads while the store is still being measured; shown_size() waits for it to
// go away.
const QString kEllipsis = QStringLiteral("…");

// Creates the parent folders as needed and replaces an existing file, so the file ends up with
// exactly this size. The assertion leaves this helper alone: the calling test goes on after a
// failure, which is still recorded.
void write_bytes(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(size, 'x'));
}

// Answers the kit's next message box: ticks its check box as asked, then clicks the button of
// that label; the titles of the boxes answered so far are kept.
class Answerer {
  public:
    // Has to exist before the click that opens the box. That click returns only after the box has
    // closed, and until then the box's own event loop is what runs this timer.
    Answerer(QString button, bool tick) : button_(std::move(button)), tick_(tick)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    QStringList titles;

  private:
    void answer()
    {
        auto* box = qobject_cast<StandardDialog*>(QApplication::activeModalWidget());
        // A box already answered can stay the active one for another tick and must not be clicked
        // twice. As last_ is a QPointer, it turns null when that box is destroyed, so a later box
        // at the same address is not mistaken for it.
        if (!box || !box->isVisible() || box == last_)
            return;
        last_ = box;
        titles << box->title_label->text();
        // The check box is optional, as a plain message may come without one.
        if (auto* check = box->findChild<QCheckBox*>())
            check->setChecked(tick_);
        for (QAbstractButton* candidate : box->findChildren<QAbstractButton*>()) {
            // "OK" is taken whatever answer was asked for, so one Answerer gets through a whole
            // chain: "Yes" to the question, then "OK" to the message that follows it.
            if (candidate->text() == button_ || candidate->text() == QLatin1String("OK")) {
                candidate->click();
                return;
            }
        }
        // Without a matching button the box is rejected after the failure is noted; left open, it
        // would block the test for good.
        ADD_FAILURE() << "no button " << button_.toStdString();
        box->reject();
    }

    QString button_;
    bool tick_;
    QPointer<StandardDialog> last_;
    QTimer timer_;
};

// Two forms of key are used on this fixture: settings takes flat ones such as clipboard_theme,
// while store and stored() take the file's own, such as clipboard/theme.
class ClipboardPage : public ManagerTest, public DialogFixture {
  protected:
    ClipboardPage()
    {
        // The pages have to be registered before make_dialog() creates a window that is to hold
        // them.
        install_settings_pages();
        // The item counts of "Max Display Lines" come from the English plural forms.
        set_language(QStringLiteral("en"));
    }

    // Builds the page without showing the window. An existing dialog is used again, so a test that
    // wants newly stored values read at construction has to reset the dialog first. The reference
    // is good until that reset.
    SettingsDialog& page()
    {
        SettingsDialog& d = dialog ? *dialog : make_dialog();
        d.build_page(kClipboard);
        return d;
    }
    // The save runs at once instead of when its timer is due, and it has to come first because it
    // needs the living dialog. Afterwards page() makes a new window, which reads the stored values
    // afresh.
    void save_and_close()
    {
        dialog->flush_pending_save();
        dialog.reset();
    }
    // This and the lookups below go through the dialog without checking it, so page() has to be
    // called first. They give null when the control is missing or of another type.
    QComboBox* combo(const char* name) { return dialog->page_context()->combo_control(QString::fromLatin1(name)); }
    QLineEdit* separator_edit()
    {
        return qobject_cast<QLineEdit*>(dialog->page_context()->named_control(QString::fromLatin1(kSeparatorEditName)));
    }
    QLabel* size_label()
    {
        return qobject_cast<QLabel*>(dialog->page_context()->named_control(QStringLiteral("_clipboard_size_label")));
    }
    SettingCard* location_card()
    {
        return qobject_cast<SettingCard*>(
            dialog->page_context()->named_control(QStringLiteral("_clipboard_storage_card")));
    }
    // Matches the visible text, which works because the constructor sets the language to English.
    // The first match wins, and null means there is none.
    QPushButton* button_labelled(const QString& text)
    {
        auto* area = qobject_cast<QScrollArea*>(page_stack(*dialog)->widget(kClipboard));
        for (QPushButton* button : area->widget()->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // The size the label shows once its refresh has run.
    QString shown_size()
    {
        // When the wait runs out, the failure is recorded and the ellipsis itself is returned.
        EXPECT_TRUE(wait_until([&] { return size_label()->text() != kEllipsis; }));
        return size_label()->text();
    }
};

TEST_F(ClipboardPage, GroupsComeInPageOrderWithTheHintLast)
{
    SettingsDialog& d = page();
    auto* area = qobject_cast<QScrollArea*>(page_stack(d)->widget(kClipboard));
    ASSERT_NE(area, nullptr);
    auto* layout = qobject_cast<QVBoxLayout*>(area->widget()->layout());
    QStringList titles;
    for (int i = 0; i < layout->count(); ++i) {
        // Layout items that are spacers have no widget. They are skipped, so they neither count as
        // a hint nor disturb the order compared below.
        QWidget* widget = layout->itemAt(i)->widget();
        if (auto* group = qobject_cast<SettingCardGroup*>(widget))
            titles << group->title_label->text();
        else if (widget)
            titles << QStringLiteral("hint");
    }
    EXPECT_EQ(titles, (QStringList{"General", "History", "Appearance", "List Display", "Paste", "Multi-Select Paste",
                                   "Special Paste", "hint"}));
    QStringList keys;
    // Only bindings marked key_only are listed. Settings with controls of their own, such as the
    // theme, the font size and the separator, are therefore not expected here.
    for (const SettingBinding& binding : d.page_context()->bindings()) {
        if (binding.key_only)
            keys << binding.key;
    }
    EXPECT_EQ(keys, (QStringList{"clipboard_record_private", "clipboard_open_position", "clipboard_group_bar_position",
                                 "clipboard_preserve_search", "clipboard_show_metadata", "clipboard_display_lines",
                                 "clipboard_image_size", "clipboard_hide_grouped_in_history",
                                 "clipboard_group_add_position", "clipboard_auto_paste", "clipboard_close_after_paste",
                                 "clipboard_move_to_top_on_paste", "clipboard_paste_with_html",
                                 "clipboard_multi_paste_order", "clipboard_multi_paste_keep_merged"}));
    // The first and the eighth item pin both the range of sizes and the "px" written after the
    // number.
    EXPECT_EQ(QStringList({combo("_clip_font_combo")->itemText(0), combo("_clip_font_combo")->itemText(7)}),
              QStringList({"15px", "24px"}));
}

TEST_F(ClipboardPage, TheSearchFindsGroupsCardsAndChoices)
{
    SettingsDialog& d = page();
    std::vector<SettingsSearchEntry> entries;
    // The entry passed in describes the page itself and serves as the start for those below it:
    // its title "Clipboard" is the first part of the path expected for the separator card.
    collect_page_search_entries(page_stack(d)->widget(kClipboard),
                                {SettingsSearchEntry::page,
                                 kClipboard,
                                 QStringLiteral("clipboard"),
                                 QStringLiteral("Clipboard"),
                                 {},
                                 {},
                                 {},
                                 {}},
                                entries);
    // The result points into entries, so it holds only while the vector is left unchanged. When
    // several entries share a title, the first is returned.
    const auto find = [&](const QString& title) -> const SettingsSearchEntry* {
        for (const SettingsSearchEntry& entry : entries) {
            if (entry.title == title)
                return &entry;
        }
        return nullptr;
    };
    ASSERT_NE(find("Multi-Select Paste"), nullptr);
    EXPECT_EQ(find("Multi-Select Paste")->kind, SettingsSearchEntry::group);
    const SettingsSearchEntry* separator = find("Separator");
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->path, "Clipboard / Multi-Select Paste");
    // The items of a card's combo box are among its keywords, so a search for a choice leads to
    // the card that offers it.
    EXPECT_TRUE(separator->keywords.contains("Blank Line"));
    ASSERT_NE(find("Single-File Database"), nullptr);
    EXPECT_TRUE(find("Single-File Database")->description.contains("sync folder"));
    ASSERT_NE(find("Opacity"), nullptr);
    EXPECT_TRUE(find("Opacity")->keywords.contains("40%"));
}

// The single-file card names the sync folders of the system the program runs on.
TEST_F(ClipboardPage, TheSingleFileCardNamesTheSyncFoldersOfThisSystem)
{
    struct Case {
        unsigned windows_build;
        const char* named;
        const char* not_named;
    };
    // The same card is built under two systems: build number 0 has to bring Nextcloud and not
    // OneDrive, 22631 the reverse. Checking for the absent name as well catches a text that simply
    // lists both.
    for (const Case& c : {Case{0, "Nextcloud", "OneDrive"}, Case{22631, "OneDrive", "Nextcloud"}}) {
        SCOPED_TRACE(c.windows_build);
        // The fake system has to be in place before page() builds the card whose text depends on
        // it.
        platform::FakeIntegration system;
        system.windows->build_number = c.windows_build;
        SettingsDialog& d = page();
        auto* card = qobject_cast<SwitchSettingCard*>(
            d.page_context()->named_control(QString::fromLatin1(kSingleFileToggleName)));
        ASSERT_NE(card, nullptr);
        const QString text = card->content_label->text();
        EXPECT_TRUE(text.contains(QLatin1String(c.named))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String(c.not_named))) << text.toStdString();
        // Without this the second pass would get the window built under the first system, since
        // page() uses an existing dialog again.
        dialog.reset();
    }
}

// Stored values no item holds show as their reading has them (display lines past 5 as 5, a
// position no item holds as the default's item) and are not written back, and a history limit
// written by hand, larger than any a person types, shows as it stands: the box offers the whole
// range the limit is read in, and a smaller limit would delete items.
TEST_F(ClipboardPage, OutOfRangeValuesShowAsReadAndStayStored)
{
    settings->set_value(QStringLiteral("clipboard_history_limit"), 20000);
    // These two go into the store directly, in the file's own key form, as if the file had been
    // edited by hand.
    store->setValue(QStringLiteral("clipboard/display_lines"), 9);
    store->setValue(QStringLiteral("clipboard/group_bar_position"), QStringLiteral("bottom"));
    SettingsDialog& d = page();
    EXPECT_EQ(d.page_context()->spin_control(QStringLiteral("clipboard_history_limit_spin"))->value(), 20000);
    EXPECT_EQ(qobject_cast<QComboBox*>(d.page_context()->bound_widget(QStringLiteral("clipboard_display_lines")))
                  ->currentText(),
              "5 lines");
    EXPECT_EQ(qobject_cast<QComboBox*>(d.page_context()->bound_widget(QStringLiteral("clipboard_group_bar_position")))
                  ->currentText(),
              "Top");
    auto* lines = qobject_cast<QComboBox*>(d.page_context()->bound_widget(QStringLiteral("clipboard_display_lines")));
    // Item 2 reads "3 lines", so the items count from one and the "5 lines" shown for the stored 9
    // is the fifth of them.
    EXPECT_EQ(lines->itemText(2), "3 lines");
    // Another setting changes, so the save runs but leaves these three alone.
    SettingsDialog::set_toggle_checked(d.page_context()->bound_widget(QStringLiteral("clipboard_preserve_search")),
                                       true);
    save_and_close();
    // Had the save written back what the controls show, the file would now hold 5 and "top" in
    // place of 9 and "bottom".
    EXPECT_EQ(stored(QStringLiteral("clipboard/history_limit")).toInt(), 20000);
    EXPECT_EQ(stored(QStringLiteral("clipboard/display_lines")).toInt(), 9);
    EXPECT_EQ(stored(QStringLiteral("clipboard/group_bar_position")).toString(), "bottom");
    EXPECT_EQ(stored(QStringLiteral("clipboard/preserve_search")).toBool(), true);
}

// Three kinds of control take part: a number box, a switch found by its control name, and a combo
// box bound to its key. All of them go to the file in a single save.
TEST_F(ClipboardPage, ChangedValuesReachTheFile)
{
    SettingsDialog& d = page();
    d.page_context()->spin_control(QStringLiteral("clipboard_history_limit_spin"))->setValue(250);
    SettingsDialog::set_toggle_checked(
        qobject_cast<QWidget*>(d.page_context()->named_control(QStringLiteral("clipboard_enabled_toggle"))), false);
    auto* order =
        qobject_cast<QComboBox*>(d.page_context()->bound_widget(QStringLiteral("clipboard_multi_paste_order")));
    // The item is looked up by its data, which is also what gets stored, so the test does not
    // depend on the wording of the label.
    order->setCurrentIndex(order->findData(QStringLiteral("newest_first")));
    save_and_close();
    EXPECT_EQ(stored(QStringLiteral("clipboard/history_limit")).toInt(), 250);
    EXPECT_EQ(stored(QStringLiteral("clipboard/enabled")).toBool(), false);
    EXPECT_EQ(stored(QStringLiteral("clipboard/multi_paste_order")).toString(), "newest_first");
}

TEST(ClipboardStorageSize, CountsTheDatabaseItsCompanionsAndTheImagesFolderFlat)
{
    QTemporaryDir folder;
    const QString db = folder.filePath("clipboard.db");
    const QString images = folder.filePath("images");
    struct Step {
        const char* file;
        qint64 size;
        const char* shown;
    };
    // The files pile up from step to step, so each text is the running total: 1536 bytes are 1.5
    // KB, 512 more make 2048 or 2.0 KB, and an uncounted file leaves the text as it was. The
    // counted files come to 4096 bytes, or 4.0 KB, at the end.
    const Step steps[] = {
        {"clipboard.db", 1536, "1.5 KB"},         {"clipboard.db-wal", 512, "2.0 KB"},
        {"images/2024/one.png", 4096, "2.0 KB"}, // in a subfolder: not counted
        {"images/.thumbs", 1024, "3.0 KB"},      // hidden, directly in the folder: counted
        {"images/two.png", 512, "3.5 KB"},        {"clipboard.db-shm", 512, "4.0 KB"},
        {"clipboard.db-journal", 4096, "4.0 KB"}, // not one of the store's files
    };
    // Neither the database nor the images folder exists at this point, and missing files count as
    // zero rather than as an error.
    EXPECT_EQ(measure_clipboard_storage(db, images), 0) << "nothing there yet";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file);
        write_bytes(folder.filePath(QString::fromLatin1(step.file)), step.size);
        EXPECT_EQ(format_storage_size(measure_clipboard_storage(db, images)), QString::fromLatin1(step.shown));
    }
    // The database, its -wal and its -shm drop out of the sum; .thumbs and two.png remain, 1536
    // bytes together.
    EXPECT_EQ(measure_clipboard_storage(QString(), images), 1024 + 512) << "no database path: the images alone";
}

TEST_F(ClipboardPage, WithoutAStoreThePageStillBuildsAndSaysSo)
{
    // Released before the page is built, so that construction itself has to cope with there being
    // no store.
    manager().release_database();
    SettingsDialog& d = page();
    EXPECT_EQ(location_card()->content_label->text(), "Clipboard module not available");
    // The dash is the final text when there is nothing to measure. It differs from the ellipsis,
    // so shown_size() returns instead of waiting until its time is up.
    EXPECT_EQ(shown_size(), QStringLiteral("—"));
    auto* single =
        qobject_cast<SwitchSettingCard*>(d.page_context()->named_control(QString::fromLatin1(kSingleFileToggleName)));
    ASSERT_NE(single, nullptr);
    EXPECT_FALSE(single->isChecked());
    // The switch needs an open store to act on and is disabled without one, while the buttons
    // checked below stay enabled.
    EXPECT_FALSE(single->isEnabled());
    for (const char* text : {"Change", "Open", "Clear History"}) {
        SCOPED_TRACE(text);
        ASSERT_NE(button_labelled(QString::fromLatin1(text)), nullptr);
        EXPECT_TRUE(button_labelled(QString::fromLatin1(text))->isEnabled());
    }
}

TEST_F(ClipboardPage, LocationAndSizeFollowTheOpenStore)
{
    add(QStringLiteral("one item"));
    SettingsDialog& d = page();
    const QString db = manager().database_path().value_or(QString());
    EXPECT_EQ(location_card()->content_label->text(), db);
    const QString images = manager().images_dir().value_or(QString());
    // The expected text comes from the same two functions the page's figure is compared with, so
    // this checks which files are measured and when; the arithmetic has its own test above.
    EXPECT_EQ(shown_size(), format_storage_size(measure_clipboard_storage(db, images)));

    // A change of location shows the new path and measures again at once.
    write_bytes(QDir(images).filePath("big.png"), 3 * 1024 * 1024);
    // Three megabytes are added so that the rounded text is sure to differ from the one already
    // shown. The measuring uses the old path on purpose: the manager's store has not moved, and
    // the label follows the open store, not the path named in the notice.
    const QString expected = format_storage_size(measure_clipboard_storage(db, images));
    on_clipboard_location_changed(d.page_context(), QStringLiteral("/elsewhere/clipboard.db"));
    EXPECT_EQ(location_card()->content_label->text(), "/elsewhere/clipboard.db");
    EXPECT_TRUE(wait_until([&] { return size_label()->text() == expected; })) << size_label()->text().toStdString();
}

// The journal mode SQLite itself finds in a closed database file.
QString journal_mode_of(const QString& path)
{
    // SQLite can hand back a connection even when opening fails, so the close below runs in either
    // case; closing a null one does nothing. The result stays empty on a failure and then matches
    // neither expected mode.
    sqlite3* db = nullptr;
    QString mode;
    // Opened read-only, so that looking at the file cannot change its journal mode.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            mode = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        // The column's text belongs to the statement and is gone after this call, which is why it
        // is copied into the string first. Finalizing a null statement is harmless.
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return mode;
}

// Bytes 18 and 19 of an SQLite file are its write and read versions: 1 for a rollback journal, 2
// for write-ahead logging. A file that cannot be opened or is too short gives fewer than two
// bytes, and the comparison fails.
QByteArray header_versions(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(20).mid(18) : QByteArray();
}

TEST_F(ClipboardPage, TheSingleFileSwitchChangesTheStoresJournalMode)
{
    struct Case {
        bool single;
        const char* mode;
        char version;
    };
    // Single-file storage goes with the "delete" journal and version 1, the other way of storing
    // with "wal" and version 2. The second pass starts from the state the first one left, so the
    // switch is seen working in both directions.
    for (const Case& c : {Case{true, "delete", 1}, Case{false, "wal", 2}}) {
        SCOPED_TRACE(c.mode);
        SettingsDialog& d = page();
        auto* toggle = qobject_cast<SwitchSettingCard*>(
            d.page_context()->named_control(QString::fromLatin1(kSingleFileToggleName)));
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->isEnabled());
        toggle->setChecked(c.single);
        // The switch acts on the open store at once; no save of the dialog is needed.
        EXPECT_EQ(manager().is_single_file_storage(), c.single);
        dialog.reset();
        // An item is written after the switch, so the file is judged after real use in the new
        // mode.
        add(QStringLiteral("written in mode ") + QLatin1String(c.mode));
        const QString db = db_path();
        // The store has to be closed before its files are looked at: an open one in write-ahead
        // mode keeps its companions beside the database.
        ASSERT_TRUE(manager().release_database());
        EXPECT_EQ(QFileInfo::exists(db + "-wal") || QFileInfo::exists(db + "-shm"), false)
            << "no companions are left once the store is closed";
        // Both version bytes have to agree, hence two copies of the expected one.
        EXPECT_EQ(header_versions(db), QByteArray(2, c.version));
        EXPECT_EQ(journal_mode_of(db), QLatin1String(c.mode));
        // The next pass needs an open store again, at the same path.
        ASSERT_TRUE(manager().reopen(db));
    }
}

TEST_F(ClipboardPage, ClearHistoryFromTheButton)
{
    struct Case {
        const char* name;
        const char* answer;
        bool tick;
        bool pinned_left, grouped_left, loose_left;
    };
    // The tick decides whether pinned and grouped items go as well. The declined case has it set
    // to show that it counts for nothing when the answer is "No".
    const Case cases[] = {
        {"declined", "No", true, true, true, true},
        {"unticked", "Yes", false, true, true, false},
        {"ticked", "Yes", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // The case's name is part of each text, so the items of one pass differ from those left
        // over from an earlier one.
        const qint64 pinned = add(QStringLiteral("pinned ") + name);
        const qint64 grouped = add(QStringLiteral("grouped ") + name);
        const qint64 loose = add(QStringLiteral("loose ") + name);
        const auto group = manager().create_group(c.name, std::nullopt, std::nullopt, 0, std::nullopt);
        ASSERT_TRUE(group && manager().toggle_pin(pinned) && manager().move_item_to_group(grouped, group));
        page();
        // Waits for the first measuring to finish. Its result, arriving late, would otherwise
        // overwrite the sentinel set below and pass for the refresh after clearing.
        shown_size();
        QPushButton* clear = button_labelled(QStringLiteral("Clear History"));
        ASSERT_NE(clear, nullptr);
        const QString sentinel = QStringLiteral("sentinel");
        // A text the page does not produce itself, so that any change of the label afterwards has
        // to come from a new measuring, even one that finds the same size as before.
        size_label()->setText(sentinel);
        Answerer answerer(QString::fromLatin1(c.answer), c.tick);
        clear->click();
        QElapsedTimer since_closed;
        // The click returns when its message boxes are closed, so the time counts from there and
        // not from the confirmation.
        since_closed.start();
        EXPECT_EQ(manager().item(pinned).has_value(), c.pinned_left);
        EXPECT_EQ(manager().item(grouped).has_value(), c.grouped_left);
        EXPECT_EQ(manager().item(loose).has_value(), c.loose_left);
        if (QLatin1String(c.answer) == QLatin1String("Yes")) {
            EXPECT_EQ(answerer.titles, (QStringList{"Confirm Clear", "Success"}));
            // Measured again some 800 ms after the message closed, not before.
            ASSERT_TRUE(wait_until([&] { return size_label()->text() != sentinel; }));
            // The bound sits below the delay of 800 ms because the clock starts slightly after the
            // refresh was scheduled, and timers may fire a little early.
            EXPECT_GE(since_closed.elapsed(), 700);
        } else {
            // After "No" there is no second box, so nothing reports a success that did not happen.
            EXPECT_EQ(answerer.titles, QStringList{"Confirm Clear"});
        }
        dialog.reset();
    }
}

// The pixels of an icon that are clearly drawn, as colour names.
QSet<QString> drawn_colours(const QIcon& icon)
{
    QSet<QString> colours;
    // The format keeps colour and alpha apart, without premultiplying, so the colour of a pixel
    // can be read as it was drawn.
    const QImage image = icon.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Smoothed edges are partly transparent and are left out. A mark drawn in one colour
            // therefore gives a set with a single name.
            if (pixel.alpha() == 255)
                colours << pixel.name();
        }
    }
    return colours;
}

TEST_F(ClipboardPage, ThemeMenuListsThePresetsAndMarksTheCurrentOne)
{
    // Two themes are tried because the mark has to stand out from its swatch: it is white on
    // "dark" and dark grey on "green".
    for (const char* current : {"dark", "green"}) {
        SCOPED_TRACE(current);
        // Stored before page() is called, so the new window already opens with this theme as the
        // current one.
        settings->set_value(QStringLiteral("clipboard_theme"), QString::fromLatin1(current));
        SettingsDialog& d = page();
        auto* button =
            qobject_cast<ColorSwatchButton*>(d.page_context()->named_control(QStringLiteral("_clip_theme_btn")));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->swatch().startsWith("qlineargradient")) << button->swatch().toStdString();
        QPointer<QMenu> menu = show_clipboard_theme_menu(d.page_context(), button);
        QStringList swatch_ids;
        for (QAction* action : menu->actions()) {
            auto* swatch = qobject_cast<ColorSwatchButton*>(qobject_cast<QWidgetAction*>(action)->defaultWidget());
            ASSERT_NE(swatch, nullptr);
            EXPECT_EQ(swatch->width(), button->width());
            // The number of identifiers collected so far is the index of the current action: 0 for
            // the first, as its own is appended only afterwards. This ties the menu's order to
            // that of the presets.
            const auto preset = clipboard::theme_presets()[swatch_ids.size()];
            swatch_ids << preset.id;
            EXPECT_TRUE(swatch->swatch().contains(preset.first) && swatch->swatch().contains(preset.second));
            const bool is_current = preset.id == QLatin1String(current);
            EXPECT_EQ(swatch->selected(), is_current) << preset.id.toStdString();
            // The icon is the mark itself, so a swatch that is not the current one has to have
            // none.
            EXPECT_EQ(swatch->icon().isNull(), !is_current) << preset.id.toStdString();
            if (is_current) {
                EXPECT_EQ(drawn_colours(swatch->icon()),
                          QSet<QString>{is_current && preset.id == "dark" ? "#ffffff" : "#333333"});
            }
        }
        EXPECT_EQ(swatch_ids, (QStringList{"light", "dark", "blue", "green", "pink", "purple", "orange"}));
        menu->close();
        EXPECT_TRUE(wait_until([&] { return !menu; })) << "the menu deletes itself when closed";
        dialog.reset();
    }
}

TEST_F(ClipboardPage, AChosenThemeReachesTheWindowOnlyWhenSaved)
{
    clipboard::ThemeManager* themes = clipboard::ThemeManager::instance();
    // Sets a known starting theme, so that picking blue is certain to be a change.
    ASSERT_TRUE(themes->set_theme(QStringLiteral("light")));
    SettingsDialog& d = page();
    auto* button = qobject_cast<ColorSwatchButton*>(d.page_context()->named_control(QStringLiteral("_clip_theme_btn")));
    // Kept as a copy, since the click below changes the button's own swatch.
    const QString light_swatch = button->swatch();
    QPointer<QMenu> menu = show_clipboard_theme_menu(d.page_context(), button);
    // The menu follows the order of the presets, light, dark, blue and so on, so index 2 is the
    // blue one.
    auto* blue = qobject_cast<ColorSwatchButton*>(qobject_cast<QWidgetAction*>(menu->actions()[2])->defaultWidget());
    // Created after the starting theme was set, so that change is not counted.
    QSignalSpy theme_changes(themes, &clipboard::ThemeManager::theme_changed);
    blue->click();
    EXPECT_NE(button->swatch(), light_swatch) << "the button shows the choice at once";
    EXPECT_EQ(button->swatch(), blue->swatch());
    // Looked at before the event loop runs again: the choice waits for the save it scheduled,
    // whose timer may run out on any later turn (a loaded desktop takes that long to close a menu).
    EXPECT_TRUE(d.save_scheduled());
    EXPECT_EQ(themes->theme().name, "light");
    EXPECT_TRUE(theme_changes.isEmpty());
    EXPECT_TRUE(wait_until([&] { return !menu; }));
    d.flush_pending_save();
    EXPECT_EQ(themes->theme().name, "blue");
    // One save gives one signal, so the clipboard window is not restyled several times for a
    // single choice.
    EXPECT_EQ(theme_changes.size(), 1);
    EXPECT_EQ(stored(QStringLiteral("clipboard/theme")).toString(), "blue");
}

TEST_F(ClipboardPage, FontSizeAloneWritesItAndTellsTheWindowOnce)
{
    clipboard::ThemeManager* themes = clipboard::ThemeManager::instance();
    ASSERT_TRUE(themes->set_theme(QStringLiteral("light")));
    SettingsDialog& d = page();
    // The spies start after the page is built, so they record what the change of size causes and
    // not what building the page might.
    QSignalSpy font(themes, &clipboard::ThemeManager::font_size_changed);
    QSignalSpy opacity(themes, &clipboard::ThemeManager::opacity_changed);
    QSignalSpy theme_changes(themes, &clipboard::ThemeManager::theme_changed);
    QComboBox* sizes = combo("_clip_font_combo");
    sizes->setCurrentIndex(sizes->findData(20));
    d.flush_pending_save();
    EXPECT_EQ(stored(QStringLiteral("clipboard/font_size")).toInt(), 20);
    // An assertion rather than an expectation, because the next line reads the first signal and
    // there has to be one.
    ASSERT_EQ(font.size(), 1);
    EXPECT_EQ(font.front().front().toInt(), 20);
    EXPECT_TRUE(opacity.isEmpty());
    // The opacity was not touched and has no stored value, which shows that saving the size does
    // not write its neighbour's default.
    EXPECT_FALSE(stored(QStringLiteral("clipboard/window_opacity")).isValid());
    EXPECT_EQ(stored(QStringLiteral("clipboard/theme")).toString(), "light") << "the theme is written again unchanged";
    // Writing the same theme again must not announce a change, or the window would be restyled
    // each time a font size is saved.
    EXPECT_TRUE(theme_changes.isEmpty());
}

TEST_F(ClipboardPage, OpacityChoicesAreTheBuiltInList)
{
    // A value between two items, 30 and 40, to see that the list neither gains an entry for it nor
    // picks the nearest one.
    settings->set_value(QStringLiteral("clipboard_window_opacity"), 35);
    page();
    QComboBox* choices = combo("_clip_opacity_combo");
    QStringList labels;
    QVariantList data;
    for (int i = 0; i < choices->count(); ++i) {
        labels << choices->itemText(i);
        data << choices->itemData(i);
    }
    EXPECT_EQ(labels, (QStringList{"Opaque", "20%", "30%", "40%", "50%", "60%"}));
    // The stored numbers behind the labels: "Opaque" is 0, and the others are the plain percentage
    // without its sign.
    EXPECT_EQ(data, (QVariantList{0, 20, 30, 40, 50, 60}));
    EXPECT_EQ(choices->currentIndex(), 0) << "a stored value no item holds shows the first item";
}

// Resetting the page puts every control back to its default and saves only what that changed;
// the location card and the storage switch are left alone.
TEST_F(ClipboardPage, ResettingThePageRestoresTheDefaults)
{
    // Each of these differs from its default, so every one of the checks after the reset needs a
    // real change to pass.
    settings->set_value(QStringLiteral("clipboard_multi_paste_separator"), QStringLiteral(" | "));
    settings->set_value(QStringLiteral("clipboard_theme"), QStringLiteral("pink"));
    settings->set_value(QStringLiteral("clipboard_font_size"), 22);
    settings->set_value(QStringLiteral("clipboard_history_limit"), 50);
    settings->set_value(QStringLiteral("clipboard_image_size"), QStringLiteral("large"));
    SettingsDialog& d = page();
    // The reset works on the stack's current page, while page() only builds this one. Without this
    // line another page could be the one that is reset.
    page_stack(d)->setCurrentIndex(kClipboard);
    const QString location = location_card()->content_label->text();
    d.reset_current_page();
    EXPECT_EQ(combo(kSeparatorComboName)->currentText(), "New Line");
    // Checked first, because the next line calls into the part.
    ASSERT_NE(d.page_context()->page_part<ClipboardThemeChoice>(), nullptr);
    EXPECT_EQ(d.page_context()->page_part<ClipboardThemeChoice>()->theme(), "light");
    EXPECT_EQ(combo("_clip_font_combo")->currentData().toInt(), 17);
    EXPECT_EQ(d.page_context()->spin_control(QStringLiteral("clipboard_history_limit_spin"))->value(), 1000);
    EXPECT_EQ(location_card()->content_label->text(), location);
    save_and_close();
    // The defaults are written out as values; the keys are not removed from the file.
    EXPECT_EQ(stored(QStringLiteral("clipboard/multi_paste_separator")).toString(), "\n");
    EXPECT_EQ(stored(QStringLiteral("clipboard/theme")).toString(), "light");
    EXPECT_EQ(stored(QStringLiteral("clipboard/font_size")).toInt(), 17);
    EXPECT_EQ(stored(QStringLiteral("clipboard/history_limit")).toInt(), 1000);
    EXPECT_EQ(stored(QStringLiteral("clipboard/image_size")).toString(), "small");
}

// Answers the next special-paste dialog once it shows: accepted with the list edit gives, or
// rejected when there is no edit.
void answer_special_paste_dialog(
    std::function<std::optional<clipboard::SpecialPasteList>(clipboard::SpecialPasteList)> edit)
{
    // The timer lives on the heap because this function returns before the dialog opens; the
    // answer is given later, from inside the dialog's own event loop. It has to be called ahead of
    // the click that opens the dialog.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, edit] {
        auto* box = qobject_cast<clipboard::SpecialPasteDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // Stopped before the dialog is answered, so no further tick can answer a second one. The
        // deletion is deferred because the timer is still running this very handler.
        timer->stop();
        timer->deleteLater();
        if (std::optional<clipboard::SpecialPasteList> edited = edit(box->options())) {
            box->set_options(*edited);
            box->accept();
        } else {
            box->reject();
        }
    });
    timer->start();
}

TEST_F(ClipboardPage, TheManageDialogChangesTheSpecialPasteListOnlyWhenAccepted)
{
    using clipboard::SpecialPasteList;
    SettingsDialog& d = page();
    auto* manage =
        qobject_cast<QPushButton*>(d.page_context()->named_control(QStringLiteral("special_paste_manage_btn")));
    ASSERT_NE(manage, nullptr);
    // Unlike the page's other settings checked here, the list is stored under app/ and not under
    // clipboard/.
    const QString key = QStringLiteral("app/clipboard_special_paste");

    answer_special_paste_dialog([](SpecialPasteList) { return std::nullopt; });
    manage->click();
    d.flush_pending_save();
    EXPECT_FALSE(stored(key).isValid()) << "cancelled: nothing written";

    answer_special_paste_dialog([](SpecialPasteList list) { return std::optional(list); });
    manage->click();
    d.flush_pending_save();
    EXPECT_FALSE(stored(key).isValid()) << "accepted unchanged: the snapshot is equal, nothing written";

    // Filled by the handler while the dialog is open. Capturing it by reference works because the
    // click below returns only after the dialog has closed.
    SpecialPasteList reordered;
    answer_special_paste_dialog([&reordered](SpecialPasteList list) {
        std::swap(list[0], list[1]);
        list[2].enabled = !list[2].enabled;
        // The expected list is the normalized form, while the dialog is handed the list as edited.
        // The comparison below thus covers the normalizing on the way to the file too.
        reordered = clipboard::normalize_special_paste_options(list);
        return std::optional(list);
    });
    manage->click();
    d.flush_pending_save();
    EXPECT_EQ(clipboard::load_special_paste_options(settings.get()), reordered);
    // The stored text is compared as well as the loaded list, so a difference that loading would
    // even out still shows.
    EXPECT_EQ(stored(key).toString(), clipboard::serialize_special_paste_options(reordered));

    // Resetting the page brings the built-in list back at the next save.
    page_stack(d)->setCurrentIndex(kClipboard);
    d.reset_current_page();
    d.flush_pending_save();
    EXPECT_EQ(clipboard::load_special_paste_options(settings.get()), clipboard::default_special_paste_options());
}

TEST(SeparatorText, EscapesRoundTrip)
{
    // Each pair is the separator and the text shown for it, written with C++ escapes. The fourth
    // is a backslash followed by the letter n: its backslash has to be doubled, or reading it back
    // would give a line break.
    const std::pair<QString, QString> cases[] = {
        {"\n", "\\n"}, {"a\tb", "a\\tb"}, {"\\", "\\\\"}, {"\\n", "\\\\n"}, {" | ", " | "}, {"", ""},
    };
    for (const auto& [separator, escaped] : cases) {
        SCOPED_TRACE(escaped.toStdString());
        EXPECT_EQ(escape_separator(separator), escaped);
        EXPECT_EQ(unescape_separator(escaped), separator);
    }
    EXPECT_EQ(unescape_separator("\\N\\T"), "\\N\\T") << "escapes are case-sensitive";
    EXPECT_EQ(unescape_separator("a\\"), "a\\") << "a lone backslash at the end stays";
    // An unknown escape is kept whole, backslash included, so nothing a person types is lost.
    EXPECT_EQ(unescape_separator("\\x"), "\\x");
}

TEST_F(ClipboardPage, StoredSeparatorsShowAsPresetOrCustom)
{
    struct Case {
        QString stored;
        QString shown;
        bool edit_visible;
        QString edit_text;
    };
    const Case cases[] = {
        {"\n", "New Line", false, ""}, {"\n\n", "Blank Line", false, ""}, {"", "No Separator", false, ""},
        {", ", "Comma", false, ""},    {" | ", "Custom", true, " | "},    {"a\tb", "Custom", true, "a\\tb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit_text.toStdString() + " / " + c.shown.toStdString());
        // Each pass begins without a dialog, as save_and_close() ends the one before, so page()
        // reads this value anew.
        settings->set_value(QStringLiteral("clipboard_multi_paste_separator"), c.stored);
        SettingsDialog& d = page();
        EXPECT_EQ(combo(kSeparatorComboName)->currentText(), c.shown);
        // The window is never shown here, so isVisible() would be false in each case. Asking
        // relative to the parent tells whether the field itself is hidden.
        EXPECT_EQ(separator_edit()->isVisibleTo(separator_edit()->parentWidget()), c.edit_visible);
        EXPECT_EQ(separator_edit()->text(), c.edit_text);
        EXPECT_EQ(separator_from_controls(d.page_context()), c.stored) << "untouched, the same separator is saved";
        // Another change saves; the separator stays as stored.
        d.page_context()->spin_control(QStringLiteral("clipboard_history_limit_spin"))->setValue(7);
        save_and_close();
        EXPECT_EQ(stored(QStringLiteral("clipboard/multi_paste_separator")).toString(), c.stored);
        // The next pass sets the limit to 7 again. With that value still stored it would be no
        // change, and the save this test relies on might have nothing to write.
        store->remove(QStringLiteral("clipboard/history_limit"));
    }
}

TEST_F(ClipboardPage, TypedCustomSeparatorsAreStoredUnescaped)
{
    struct Case {
        QString typed;
        QString stored;
        QString reloaded_as;
    };
    // The typed text is what stands in the field, escapes and all: a backslash and n, twice, is
    // stored as two line breaks, which on reloading are recognised as the "Blank Line" preset. A
    // lone backslash at the end is stored as typed.
    const Case cases[] = {
        {"\\n\\n", "\n\n", "Blank Line"}, {"\\\\", "\\", "Custom"}, {"a\\", "a\\", "Custom"},
        {"", "", "No Separator"},         {" | ", " | ", "Custom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        page();
        QComboBox* choices = combo(kSeparatorComboName);
        // Custom is the last item of the list.
        choices->setCurrentIndex(choices->count() - 1);
        separator_edit()->setText(c.typed);
        save_and_close();
        EXPECT_EQ(stored(QStringLiteral("clipboard/multi_paste_separator")).toString(), c.stored);
        page();
        EXPECT_EQ(combo(kSeparatorComboName)->currentText(), c.reloaded_as);
        dialog.reset();
        // Back to a preset, so that the next text is typed over a known value and not over the one
        // the last case stored.
        settings->set_value(QStringLiteral("clipboard_multi_paste_separator"), QStringLiteral("\n"));
    }
}

TEST_F(ClipboardPage, PickingAPresetHidesTheCustomTextUntilCustomIsPickedAgain)
{
    settings->set_value(QStringLiteral("clipboard_multi_paste_separator"), QStringLiteral(" | "));
    SettingsDialog& d = page();
    QComboBox* choices = combo(kSeparatorComboName);
    QLineEdit* edit = separator_edit();
    // Leaving Custom hides the field but must keep its text, which the checks further down find
    // again unchanged.
    choices->setCurrentIndex(choices->findText("Tab"));
    EXPECT_FALSE(edit->isVisibleTo(edit->parentWidget()));
    // With a preset chosen, the separator comes from the combo box, although the hidden field
    // still holds the old text.
    EXPECT_EQ(separator_from_controls(d.page_context()), "\t");
    choices->setCurrentIndex(choices->count() - 1);
    EXPECT_TRUE(edit->isVisibleTo(edit->parentWidget()));
    EXPECT_EQ(edit->text(), " | ");
    EXPECT_EQ(separator_from_controls(d.page_context()), " | ");
    // The dialog's load of the page's parts puts the stored value back.
    const auto load_parts = [&] {
        for (const PageContext::AdoptedPart& adopted : d.page_context()->parts())
            adopted.part->load(*settings);
    };
    load_parts();
    // The first load finds the custom separator, the second a preset, so the combo box has to move
    // from Custom to "New Line" on the controls that already exist.
    settings->set_value(QStringLiteral("clipboard_multi_paste_separator"), QStringLiteral("\n"));
    load_parts();
    EXPECT_EQ(choices->currentText(), "New Line");
}

} // namespace
} // namespace velqa::test
