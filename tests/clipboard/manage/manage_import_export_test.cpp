// The manage dialog's Import/Export page over a real store: the page itself, an export checked
// against Python's csv module and iconv, a failed export that keeps the earlier file, imports
// with their messages and refusals, an export imported again, a running import beside windows
// that answer, its cancel and the program's exit, and cancelled file dialogs that change nothing.
#include "clipboard/csv/csv_export_progress.h"
#include "clipboard/csv/csv_import_progress.h"
#include "clipboard/csv/csv_transfer.h"
#include "clipboard/manage/manage_detail_pane.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_import_export.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/reorder_list_view.h"
#include "clipboard/store_busy.h"
#include "clipboard_store.h"
#include "file_size_limit.h"
#include "handshake.h"
#include "home_scope.h"
#include "print_qstring.h"
#include "run_tool.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/file_dialog_choice.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "unwritten_pipe.h"
#include "wait_until.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using velqa::StandardDialog;
using velqa::clipboard::ClipboardGroup;
using velqa::clipboard::ClipboardItem;
using velqa::clipboard::CsvExportProgress;
using velqa::clipboard::CsvImportProgress;
using velqa::clipboard::FilterRule;
using velqa::clipboard::ManageDialog;
using velqa::test::run_tool;
using velqa::test::wait_until;

namespace {

QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The message box an action showed, if any.
struct Shown {
    bool shown = false;
    QString title;
    QString text;
};

// Answers the modal windows an action opens, in order, from a polling timer: no answer waits
// inside another window's event loop, so a window that ends by itself (a progress window) closes
// while its answer is awaited. Each step is given the active modal window and says whether it
// took it; the next step then waits for the next window.
class ModalSteps {
  public:
    explicit ModalSteps(std::vector<std::function<bool(QWidget*)>> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(10);
    }

  private:
    void poll()
    {
        if (next_ == steps_.size()) {
            timer_.stop();
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible() && steps_[next_](modal))
            ++next_;
    }

    std::vector<std::function<bool(QWidget*)>> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
};

QByteArray rows_file(int count)
{
    QByteArray bytes = "Group,Content,Title\r\n";
    for (int k = 0; k < count; ++k)
        bytes += "B,row " + QByteArray::number(k) + ",\r\n";
    return bytes;
}

class ImportExportPage : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // The messages' numbers pick their English forms.
        ASSERT_TRUE(velqa::set_language(QStringLiteral("en")));
    }
    void TearDown() override
    {
        ManageDialog::destroy_instance();
        ManagerTest::TearDown();
    }

    qint64 group(const QString& name, int type = 0, std::optional<FilterRule> rule = std::nullopt)
    {
        const auto id = manager().create_group(name, std::nullopt, std::nullopt, type, rule);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    qint64 add_to(qint64 group_id, const QString& content, const QString& type = QStringLiteral("text"),
                  const std::optional<QString>& title = std::nullopt)
    {
        const auto id = manager().add_item(content, type, title);
        EXPECT_TRUE(id && manager().move_item_to_group(*id, group_id));
        return id.value_or(0);
    }
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    ManageDialog* open_page()
    {
        ManageDialog* dialog = ManageDialog::instance(&manager());
        dialog->show_and_raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->parts().groups->import_export_button()->click();
        return dialog;
    }
    static QPushButton* button(ManageDialog* dialog, const QString& text)
    {
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>())
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // Clicks the page's button, answers its file dialog with file (empty: cancels it) and closes
    // the message that follows, if one does; a progress window in between is left to itself.
    static Shown run(ManageDialog* dialog, const QString& button_text, const QString& file)
    {
        Shown shown;
        ModalSteps steps({[file](QWidget* modal) { return answer_file_dialog(modal, file); },
                          [&shown](QWidget* modal) { return take_message(modal, shown); }});
        QPushButton* clicked = button(dialog, button_text);
        if (clicked)
            clicked->click();
        return shown;
    }
    static bool answer_file_dialog(QWidget* modal, const QString& file)
    {
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (!chooser)
            return false;
        if (file.isEmpty()) {
            chooser->reject();
            return true;
        }
        velqa::test::choose_in_file_dialog(chooser, file);
        // The dialog's own accept would ask before replacing an existing file.
        chooser->QDialog::accept();
        return true;
    }
    static bool take_message(QWidget* modal, Shown& shown)
    {
        auto* message = qobject_cast<StandardDialog*>(modal);
        if (!message)
            return false;
        shown = {true, message->title_label->text(), message->text_label->text()};
        message->accept();
        return true;
    }
    static QList<ClipboardItem> all_items()
    {
        return manager().history_page(0, 1000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false);
    }
};

TEST_F(ImportExportPage, ThePageHasItsCardsAndStartsOnUtf8WithMarkEachTime)
{
    ManageDialog* dialog = open_page();
    EXPECT_EQ(dialog->context().selection.detail_mode, "import_export");
    EXPECT_EQ(dialog->parts().detail->title_label()->text(), "Import/Export");
    EXPECT_EQ(dialog->parts().detail->note_label()->text(),
              "Back up saved text content as CSV, or import it on another computer");
    EXPECT_FALSE(dialog->parts().detail->save_button()->isVisible());
    EXPECT_FALSE(dialog->parts().detail->delete_button()->isVisible());
    EXPECT_FALSE(dialog->parts().detail->pin_button()->isVisible());
    ASSERT_TRUE(dialog->parts().import_export->encoding_box());
    QStringList choices;
    for (int i = 0; i < dialog->parts().import_export->encoding_box()->count(); ++i)
        choices << dialog->parts().import_export->encoding_box()->itemText(i) + "=" +
                       dialog->parts().import_export->encoding_box()->itemData(i).toString();
    EXPECT_EQ(choices, (QStringList{"UTF-8 (BOM)=utf-8-sig", "UTF-8=utf-8", "Shift_JIS=shift_jis", "GBK=gbk"}));
    EXPECT_TRUE(button(dialog, "Export to CSV"));
    EXPECT_TRUE(button(dialog, "Import from CSV"));

    dialog->parts().import_export->encoding_box()->setCurrentIndex(2);
    dialog->navigate(true);
    EXPECT_EQ(dialog->context().selection.detail_mode, "content");
    EXPECT_FALSE(dialog->parts().import_export->encoding_box()) << "the page's widgets went with it";
    dialog->parts().groups->import_export_button()->click();
    ASSERT_TRUE(dialog->parts().import_export->encoding_box());
    EXPECT_EQ(dialog->parts().import_export->encoding_box()->currentIndex(), 0);
}

TEST_F(ImportExportPage, ExportWritesTheGroupsTextsAsPythonsCsvWriterDoes)
{
    const qint64 a = group("A");
    add_to(a, "x,y");
    add_to(a, "say \"hi\"");
    add_to(a, "line one\nline two", QStringLiteral("text"), QStringLiteral("T"));
    add_to(a, "[4x3]", QStringLiteral("image"));
    ManageDialog* dialog = open_page();
    const QString file = path("clipboard_export.csv");

    const Shown shown = run(dialog, "Export to CSV", file);
    EXPECT_EQ(shown.title, "Export Successful");
    EXPECT_EQ(shown.text, "Exported 3 items to CSV file.");
    const QByteArray bytes = read_bytes(file);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBFGroup,Content,Title\r\n"));
    const auto python =
        run_tool("python3",
                 {"-c", "import csv,io,sys; out=io.StringIO(newline=''); "
                        "csv.writer(out).writerows([['A','x,y',''],['A','say \"hi\"',''],"
                        "['A','line one\\nline two','T']]); sys.stdout.buffer.write(out.getvalue().encode())"},
                 {});
    if (!python)
        GTEST_SKIP() << "python3 is not available";
    EXPECT_EQ(bytes.mid(3 + 21), *python);
}

TEST_F(ImportExportPage, ShiftJisWritesWhatItCannotHoldAsQuestionMarks)
{
    add_to(group("A"), QStringLiteral("日本語😀"));
    ManageDialog* dialog = open_page();
    dialog->parts().import_export->encoding_box()->setCurrentIndex(2);
    const QString file = path("sjis.csv");
    EXPECT_EQ(run(dialog, "Export to CSV", file).text, "Exported 1 items to CSV file.");
    const auto japanese = run_tool("iconv", {"-f", "UTF-8", "-t", "CP932"}, QStringLiteral("日本語").toUtf8());
    if (!japanese)
        GTEST_SKIP() << "iconv is not available";
    EXPECT_EQ(read_bytes(file), "Group,Content,Title\r\nA," + *japanese + "?,\r\n");
}

TEST_F(ImportExportPage, AFailedExportSaysWhyAndKeepsTheEarlierFile)
{
    // Quotes are written twice: the export outgrows the limit below while the store's files,
    // which must stay readable under it, do not.
    const qint64 a = group("A");
    for (int k = 0; k < 40; ++k)
        add_to(a, QString::number(k) + QString(15000, QLatin1Char('"')));
    ManageDialog* dialog = open_page();
    const QString file = path("clipboard_export.csv");
    const QByteArray earlier = "Group,Content,Title\r\nA,earlier,\r\n";
    write_bytes(file, earlier);
    Shown shown;
    {
        // Writes past this size fail as on a full disk; the program's other files stay below it.
        const velqa::test::FileSizeLimit limit(1 << 20);
        ASSERT_TRUE(limit.active());
        shown = run(dialog, "Export to CSV", file);
    }
    EXPECT_EQ(shown.title, "Export Failed");
    EXPECT_EQ(shown.text,
              QStringLiteral("Failed to export: %1: %2").arg(QString::fromLocal8Bit(std::strerror(EFBIG)), file));
    EXPECT_EQ(read_bytes(file), earlier);
    EXPECT_EQ(QDir(folder.path()).entryList({"*.csv*"}, QDir::Files), QStringList{"clipboard_export.csv"});
    // Without the limit the same export goes through: the failure was the write's.
    EXPECT_EQ(run(dialog, "Export to CSV", path("again.csv")).text, "Exported 40 items to CSV file.");
}

TEST_F(ImportExportPage, ImportsAndItsFailuresAreReportedInTheDialogsWords)
{
    const qint64 launch = group("Quick Launch", 1);
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* title;
        QString text;
        bool changes_store;
    };
    const Case cases[] = {
        {"header only", "Group,Content,Title\r\n", "Import Failed", "No valid data found in CSV file.", false},
        {"rows without group or content", "Group,Content,Title\r\n  ,text\r\nA,\r\n", "Import Failed",
         "No valid data found in CSV file.", false},
        {"a lone CR", "Group,Content,Title\r\nA,one\rtwo,\r\nB,fine,\r\n", "Import Failed",
         "Failed to import: new-line character seen in unquoted field", false},
        {"a field over the limit", "Group,Content,Title\r\nA," + QByteArray(131073, 'x') + ",\r\n", "Import Failed",
         "Failed to import: field larger than field limit (131072)", false},
        {"a launch group's plain text", "Group,Content,Title\r\nQuick Launch,plain words,\r\n", "Import Successful",
         "Imported 0 items.\n1 row was skipped: its group does not take such text.", false},
        {"rows A B A and a launch row",
         "Group,Content,Title\r\nA,first,\r\nB,other,T\r\nA,second,\r\n"
         "Quick Launch,not a link,\r\n",
         "Import Successful", "Imported 3 items.\n1 row was skipped: its group does not take such text.", true},
        {"rows without a group, blank lines and a text again",
         "Group,Content,Title\r\n\r\n  ,no group\r\nA,\r\nC,first,\r\nC,third,\r\n\r\nlonely\r\n", "Import Successful",
         "Imported 1 items.\n1 row matched an item already in the history and was merged into it.\n"
         "3 rows were skipped: they name no group or hold no text.",
         true},
    };
    ManageDialog* dialog = open_page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path("in.csv");
        write_bytes(file, c.bytes);
        const qsizetype groups_before = manager().groups().size();
        const qsizetype items_before = all_items().size();
        const Shown shown = run(dialog, "Import from CSV", file);
        EXPECT_EQ(shown.title, c.title);
        EXPECT_EQ(shown.text, c.text);
        if (!c.changes_store) {
            EXPECT_EQ(manager().groups().size(), groups_before);
            EXPECT_EQ(all_items().size(), items_before);
        }
    }
    QHash<QString, QList<qint64>> by_name;
    for (const ClipboardGroup& g : manager().groups())
        by_name[g.name] << g.id;
    ASSERT_EQ(by_name.value("A").size(), 1);
    ASSERT_EQ(by_name.value("B").size(), 1);
    QStringList in_a;
    for (const ClipboardItem& item : manager().group_items(by_name["A"][0], 0, 10))
        in_a << item.content;
    EXPECT_EQ(in_a, QStringList{"second"}) << "first went on to C, the group its later row names";
    EXPECT_TRUE(manager().group_items(launch, 0, 10).isEmpty());
    // The sidebar shows the new groups.
    QStringList rows;
    for (int row = 0; row < dialog->parts().groups->list()->row_count(); ++row)
        rows << dialog->parts().groups->list()->row_index(row).data().toString();
    EXPECT_TRUE(rows.contains("A") && rows.contains("B"));
    ASSERT_EQ(by_name.value("C").size(), 1);
    QStringList in_c;
    for (const ClipboardItem& item : manager().group_items(by_name["C"][0], 0, 10))
        in_c << item.content;
    EXPECT_EQ(in_c, (QStringList{"first", "third"})) << "the row's group takes the text the history held";
}

// An export imported again into the history it came from changes nothing: each row, titled or
// not, finds its own item in its group (two items of one text and title, or one text untitled in
// two groups, each theirs), pinned or not; the message says so.
TEST_F(ImportExportPage, AnExportImportedAgainFindsEveryRowInItsGroupAndChangesNothing)
{
    const qint64 work = group("Work");
    const qint64 notes = group("Notes");
    add_to(work, "alpha");
    add_to(work, "beta", QStringLiteral("text"), QStringLiteral("Beta"));
    const qint64 pinned = add_to(work, "pinned note");
    ASSERT_TRUE(manager().toggle_pin(pinned));
    add_to(work, "same text", QStringLiteral("text"), QStringLiteral("First"));
    add_to(work, "same text", QStringLiteral("text"), QStringLiteral("First"));
    add_to(work, "[4x3]", QStringLiteral("image"));
    // A second untitled "alpha", in another group: an edit makes it, an add would merge it.
    const qint64 other_alpha = add_to(notes, "to be alpha");
    ASSERT_TRUE(manager().update_item(other_alpha, "alpha", std::nullopt));
    add_to(notes, "note two", QStringLiteral("text"), QStringLiteral("N"));
    ASSERT_TRUE(manager().add_item("loose", "text", std::nullopt));
    const auto listing = [](qint64 group_id) {
        QStringList rows;
        for (const ClipboardItem& item : manager().group_items(group_id, 0, 100))
            rows << item.content + "|" + item.title.value_or("-") + (item.is_pinned ? "|pinned" : "");
        return rows;
    };
    const QStringList work_before = listing(work);
    const QStringList notes_before = listing(notes);
    const qsizetype groups_before = manager().groups().size();

    ManageDialog* dialog = open_page();
    const QString file = path("backup.csv");
    EXPECT_EQ(run(dialog, "Export to CSV", file).text, "Exported 7 items to CSV file.");
    const Shown shown = run(dialog, "Import from CSV", file);
    EXPECT_EQ(shown.title, "Import Successful");
    EXPECT_EQ(shown.text, "Imported 0 items.\n7 rows were already in their group and were left as they were.");

    EXPECT_EQ(manager().groups().size(), groups_before);
    EXPECT_EQ(listing(work), work_before);
    EXPECT_EQ(listing(notes), notes_before);
    EXPECT_EQ(all_items().size(), 9);
}

TEST_F(ImportExportPage, ExportProposesItsFileInTheUsersDocumentsOrHomeFolder)
{
    add_to(group("A"), "kept");
    ManageDialog* dialog = open_page();
    const velqa::test::HomeScope home;
    for (bool documents : {false, true}) {
        SCOPED_TRACE(documents ? "with Documents" : "without Documents");
        if (documents) {
            ASSERT_TRUE(home.make_documents());
        }
        const QString expected = documents ? velqa::test::HomeScope::documents() : home.path();
        QString opened_in;
        QStringList proposed;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(wait_until([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            opened_in = chooser->directory().absolutePath();
            proposed = chooser->selectedFiles();
            chooser->reject();
        });
        button(dialog, QStringLiteral("Export to CSV"))->click();
        EXPECT_EQ(opened_in, QDir(expected).absolutePath());
        EXPECT_EQ(proposed, QStringList{QDir(expected).filePath(QStringLiteral("clipboard_export.csv"))});
    }
}

// The import runs beside windows that answer: the progress window is modal to the manage dialog
// alone, so another window (the history window, here any window) takes clicks and typing, sent
// as the window system sends them, while it runs. The progress window takes the click on Cancel,
// and the cancelled import removes what it had added.
TEST_F(ImportExportPage, AnImportBlocksOnlyTheManageDialogAndItsCancelChangesNothing)
{
    add_to(group("A"), "kept");
    ManageDialog* dialog = open_page();
    const qsizetype groups_before = manager().groups().size();
    const qsizetype items_before = all_items().size();
    const QString file = path("in.csv");
    write_bytes(file, rows_file(200000));

    QWidget other;
    auto* other_layout = new QVBoxLayout(&other);
    auto* other_button = new QPushButton(QStringLiteral("Other"), &other);
    auto* other_edit = new QLineEdit(&other);
    other_layout->addWidget(other_button);
    other_layout->addWidget(other_edit);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int other_clicks = 0;
    QObject::connect(other_button, &QPushButton::clicked, [&] { ++other_clicks; });

    Shown shown;
    bool cancel_clicked = false;
    bool modal_to_the_dialog = false;
    ModalSteps steps({[&file](QWidget* modal) { return answer_file_dialog(modal, file); },
                      [&](QWidget* modal) {
                          auto* progress = qobject_cast<CsvImportProgress*>(modal);
                          // Once rows are being stored, so that the cancel has something to remove.
                          if (!progress || manager().groups().size() == groups_before)
                              return false;
                          modal_to_the_dialog =
                              progress->windowModality() == Qt::WindowModal && progress->parentWidget() == dialog;
                          QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {},
                                            other_button->mapTo(&other, other_button->rect().center()));
                          other_edit->setFocus();
                          for (const char key : {'t', 'y', 'p', 'e', 'd'})
                              QTest::keyClick(other.windowHandle(), key);
                          for (QPushButton* candidate : progress->findChildren<QPushButton*>())
                              if (candidate->text() == "Cancel") {
                                  candidate->click();
                                  cancel_clicked = true;
                              }
                          return true;
                      },
                      [&shown](QWidget* modal) { return take_message(modal, shown); }});
    button(dialog, "Import from CSV")->click();
    EXPECT_TRUE(modal_to_the_dialog);
    EXPECT_EQ(other_clicks, 1) << "another window ignored a click during the import";
    EXPECT_EQ(other_edit->text(), "typed") << "another window ignored typing during the import";
    EXPECT_TRUE(cancel_clicked);
    EXPECT_EQ(shown.text, "Import cancelled. The history is unchanged.");
    EXPECT_EQ(manager().groups().size(), groups_before);
    EXPECT_EQ(all_items().size(), items_before);
}

// A right-click menu another window opens during an import runs its own loop inside the progress
// window's: the import's end is told at once, while the menu's loop still runs, never when it
// closes.
TEST_F(ImportExportPage, TheOutcomeShowsWhileAnotherWindowsMenuLoopRuns)
{
    ManageDialog* dialog = open_page();
    const QString file = path("in.csv");
    write_bytes(file, rows_file(20000));
    // The import waits after its first step until the menu is open (the task's test hold).
    const QString hold = path("import.hold");
    write_bytes(hold, "hold");
    qputenv("VELQA_TEST_IMPORT_HOLD", QFile::encodeName(hold));

    QWidget other;
    other.resize(200, 100);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QMenu menu(&other);
    menu.addAction(QStringLiteral("Rename Group"));
    // Bounded: without the outcome the menu closes itself, as a user's Escape would.
    QDeadlineTimer deadline;
    QTimer menu_watch;
    QObject::connect(&menu, &QMenu::aboutToShow, [&] {
        deadline = QDeadlineTimer(30000);
        QFile::remove(hold);
        menu_watch.start(10);
    });
    QObject::connect(&menu_watch, &QTimer::timeout, [&] {
        if (deadline.hasExpired())
            menu.close();
    });

    bool in_menu_loop = false;
    bool menu_open_at_outcome = false;
    Shown shown;
    ModalSteps steps({[&file](QWidget* modal) { return answer_file_dialog(modal, file); },
                      [&](QWidget* modal) {
                          if (!qobject_cast<CsvImportProgress*>(modal))
                              return false;
                          QTimer::singleShot(0, &menu, [&] {
                              in_menu_loop = true;
                              menu.exec(other.mapToGlobal(QPoint(20, 20)));
                              in_menu_loop = false;
                          });
                          return true;
                      },
                      [&](QWidget* modal) {
                          if (!qobject_cast<StandardDialog*>(modal))
                              return false;
                          // A modal window may close the popup as it comes; its loop is still there.
                          menu_open_at_outcome = in_menu_loop;
                          take_message(modal, shown);
                          menu.close();
                          return true;
                      }});
    button(dialog, "Import from CSV")->click();
    qunsetenv("VELQA_TEST_IMPORT_HOLD");
    menu_watch.stop();

    EXPECT_EQ(shown.title, "Import Successful");
    EXPECT_EQ(shown.text, "Imported 20000 items.");
    EXPECT_TRUE(menu_open_at_outcome) << "the outcome waited for the menu to close";
    EXPECT_EQ(velqa::store_busy_reason(), QString()) << "the import's mark outlived its end";
}

TEST_F(ImportExportPage, AnExportRunsBesideWindowsThatAnswerAndItsCancelKeepsTheEarlierFile)
{
    const qint64 a = group("A");
    for (int k = 0; k < 1200; ++k)
        add_to(a, QStringLiteral("text %1").arg(k));
    ManageDialog* dialog = open_page();
    const QString file = path("clipboard_export.csv");
    write_bytes(file, "earlier export\r\n");
    // Held after its first page, so that the export provably runs while the user acts.
    const QString hold = path("hold");
    write_bytes(hold, "");
    qputenv("VELQA_TEST_EXPORT_HOLD", QFile::encodeName(hold));

    QWidget other;
    auto* other_button = new QPushButton(QStringLiteral("Other"), &other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int other_clicks = 0;
    QObject::connect(other_button, &QPushButton::clicked, [&] { ++other_clicks; });

    Shown shown;
    QString progress_text;
    bool modal_to_the_dialog = false;
    ModalSteps steps({[&file](QWidget* modal) { return answer_file_dialog(modal, file); },
                      [&](QWidget* modal) {
                          auto* progress = qobject_cast<CsvExportProgress*>(modal);
                          if (!progress)
                              return false;
                          // Once the first page is told: the export holds after it.
                          for (const QLabel* label : progress->findChildren<QLabel*>())
                              if (label->text().startsWith("Exporting "))
                                  progress_text = label->text();
                          if (progress_text != "Exporting 500 of 1200 items…")
                              return false;
                          modal_to_the_dialog =
                              progress->windowModality() == Qt::WindowModal && progress->parentWidget() == dialog;
                          QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {},
                                            other_button->mapTo(&other, other_button->rect().center()));
                          for (QPushButton* candidate : progress->findChildren<QPushButton*>())
                              if (candidate->text() == "Cancel")
                                  candidate->click();
                          return true;
                      },
                      [&shown](QWidget* modal) { return take_message(modal, shown); }});
    button(dialog, "Export to CSV")->click();
    qunsetenv("VELQA_TEST_EXPORT_HOLD");
    EXPECT_TRUE(modal_to_the_dialog);
    EXPECT_EQ(other_clicks, 1) << "another window ignored a click during the export";
    EXPECT_EQ(shown.text, "Export cancelled. No file was written.");
    EXPECT_EQ(read_bytes(file), "earlier export\r\n");

    const Shown again = run(dialog, "Export to CSV", file);
    EXPECT_EQ(again.text, "Exported 1200 items to CSV file.");
    EXPECT_EQ(velqa::clipboard::read_import_csv(file).size(), 1200);
}

TEST_F(ImportExportPage, AGroupOfMoreItemsThanItsListHoldsReadsTheStoresCount)
{
    // One more than the content list loads of a group.
    constexpr int kRows = 100001;
    QList<velqa::clipboard::ImportRow> rows;
    rows.reserve(kRows);
    for (int k = 0; k < kRows; ++k)
        rows.append({QString(), QStringLiteral("row %1").arg(k), QStringLiteral("Big")});
    ASSERT_EQ(velqa::clipboard::import_rows(manager(), rows).added, kRows);
    ManageDialog* dialog = ManageDialog::instance(&manager());
    dialog->show_and_raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const auto counted = [&](const QString& text) {
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    };
    EXPECT_TRUE(wait_until([&] { return counted("100001 items"); }, 10000));
    EXPECT_FALSE(counted("100000 items"));
}

TEST_F(ImportExportPage, APipeIsRefusedAtOnceWithoutWaitingForAWriter)
{
    ManageDialog* dialog = open_page();
    const QString pipe_path = path("pipe.csv");
    const velqa::test::UnwrittenPipe pipe(pipe_path, std::chrono::seconds(10));
    ASSERT_TRUE(pipe.made());
    const Shown shown = run(dialog, "Import from CSV", pipe_path);
    EXPECT_EQ(shown.title, "Import Failed");
    EXPECT_EQ(shown.text, "Failed to import: Only a regular file can be imported: " + pipe_path);
    EXPECT_FALSE(pipe.released()) << "the import waited for a writer";
}

// The program's exit closes every window and then leaves every event loop: the progress window
// goes at once, the import stops within a step, no message follows, and the next start removes
// what it had stored.
TEST_F(ImportExportPage, TheProgramsExitClosesARunningImportsWindowAndStopsIt)
{
    add_to(group("A"), "kept");
    ManageDialog* dialog = open_page();
    const qsizetype groups_before = manager().groups().size();
    const qsizetype items_before = all_items().size();
    const QString file = path("large.csv");
    write_bytes(file, rows_file(200000));
    bool quit = false;
    Shown shown;
    ModalSteps steps({[&file](QWidget* modal) { return answer_file_dialog(modal, file); },
                      [&quit](QWidget* modal) {
                          if (!qobject_cast<CsvImportProgress*>(modal))
                              return false;
                          QCoreApplication::quit();
                          quit = true;
                          return true;
                      },
                      [&shown](QWidget* modal) { return take_message(modal, shown); }});
    // A quit is only heard while the application's own loop runs, as it does in the program; it
    // goes through once every window has closed, and then no event loop runs any more.
    bool modal_left = true;
    bool quit_went_through = false;
    QTimer::singleShot(0, dialog, [&] {
        button(dialog, "Import from CSV")->click();
        modal_left = QApplication::activeModalWidget() != nullptr;
        QEventLoop probe;
        QTimer::singleShot(0, &probe, [&probe] { probe.exit(1); });
        quit_went_through = probe.exec() == -1;
        if (!quit_went_through)
            QCoreApplication::exit(0);
    });
    QCoreApplication::exec();

    EXPECT_TRUE(quit);
    EXPECT_TRUE(quit_went_through) << "a window refused to close";
    EXPECT_FALSE(shown.shown) << shown.title.toStdString() << ": " << shown.text.toStdString();
    EXPECT_FALSE(modal_left);
    // What the stopped import had stored goes at the next start, here the store's next opening.
    ASSERT_TRUE(manager().reopen(manager().database_path().value_or(QString())));
    ASSERT_TRUE(wait_until([] { return !pyclipboard_unfinished_import_removing(manager().backend().get()); }, 60000));
    EXPECT_EQ(manager().groups().size(), groups_before);
    EXPECT_EQ(all_items().size(), items_before) << "the import ran on after the exit";
}

TEST_F(ImportExportPage, CancelledFileDialogsChangeNothingAndSayNothing)
{
    add_to(group("A"), "kept");
    ManageDialog* dialog = open_page();
    const qsizetype items_before = all_items().size();
    for (const char* action : {"Export to CSV", "Import from CSV"}) {
        SCOPED_TRACE(action);
        const Shown shown = run(dialog, QString::fromLatin1(action), QString());
        EXPECT_FALSE(shown.shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(all_items().size(), items_before);
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.csv"}, QDir::Files).isEmpty());
}

} // namespace
