// Moving, switching and clearing the clipboard data over a real store: every item survives a
// move and the setting follows it, a failed move leaves the old data in use, the storage
// switch always shows the mode the store really has, and none of them cuts through an import.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/storage/clipboard_data_location.h"
#include "clipboard/storage/clipboard_storage_actions.h"
#include "clipboard/system_clipboard_link.h"
#include "manager_fixture.h"
#include "platform/integration.h"
#include "test_files.h"
#include "wait_until.h"

#include "gallery_page.h"
#include "memory_kit_settings.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <sqlite3.h>

namespace velqa {
namespace {

using clipboard::ClipboardItem;
using clipboard::ClipboardWindow;
using test::make_test_file;
using test::wait_until;

// Drives the clipboard data actions through the shared ClipboardManager, with SQLite files on
// disk, visible windows and timers that answer dialogs in the user's place. A typical test adds
// items, starts an action, waits until its thread is gone and the store is available, then checks
// that the stored setting, the manager's open path and the files on disk agree. Modal dialogs
// block their caller, so whatever answers them has to be running before the action starts. Changed
// settings and the capture listener belong to shared instances, so small guard objects undo them
// at the end of their scope.
QByteArray sha256(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// Every file below folder, hidden ones too, by its path inside folder, with its hash.
std::map<QString, QByteArray> hashed_tree(const QString& folder)
{
    std::map<QString, QByteArray> files;
    // Without QDir::Hidden the iterator would pass over dot files, and a move that lost them would
    // go unnoticed. A folder that does not exist gives an empty map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // Keys relative to the folder make the trees of two different folders directly comparable,
        // as the move test does with the old and the new images folder.
        files[QDir(folder).relativeFilePath(file.fileName())] = sha256(file.readAll());
    }
    return files;
}

// The contents of the rows a history window shows, top to bottom.
QStringList shown_contents(const ClipboardWindow& window)
{
    QStringList contents;
    // Only rows already loaded are in the list, so a long history needs load_every_page first.
    for (int row = 0; row < window.list()->count(); ++row)
        contents << window.list()->item(row)->data(Qt::UserRole + 1).value<ClipboardItem>().content;
    return contents;
}

// Loads the window's remaining pages, as scrolling to the end does.
bool load_every_page(ClipboardWindow& window)
{
    // Each poll asks for another page, since one request need not reach the end. The result is
    // false if rows are still outstanding when the wait runs out.
    return wait_until([&] {
        window.controller()->pages().load_more();
        return !window.controller()->rows().has_more();
    });
}

// A setting changed for one test and given back its default after it.
class ScopedClipboardSetting {
  public:
    ScopedClipboardSetting(const char* key, const QVariant& value) : key_(QString::fromLatin1(key)) { set(value); }
    // This puts back the default, not the value found at construction: a value the test stored
    // earlier under the same key is lost, and two nested guards on one key do not restore each
    // other.
    ~ScopedClipboardSetting() { set(ToolSettingsManager::instance()->defaults().value(key_)); }
    // A copy would reset the setting when it was destroyed, while the original guard was still
    // meant to hold it.
    ScopedClipboardSetting(const ScopedClipboardSetting&) = delete;
    ScopedClipboardSetting& operator=(const ScopedClipboardSetting&) = delete;

  private:
    void set(const QVariant& value)
    {
        // The value is stored first, so that the open store takes up the new one when it is told
        // to apply its settings.
        ToolSettingsManager::instance()->set_value(key_, value);
        clipboard::ClipboardManager::instance().apply_settings();
    }
    QString key_;
};

// The store's listener on the test desktop's clipboard, recording every item it captures; the
// link to the clipboard outlives the listener.
class CaptureRecorder {
  public:
    CaptureRecorder()
    {
        // The callback keeps a bare pointer to this recorder and takes the lock, so a capture may
        // arrive on another thread while images() reads.
        clipboard::ClipboardManager::instance().start_monitoring([this](const ClipboardItem& item) {
            std::lock_guard guard(lock_);
            captured_.append(item);
        });
    }
    // Stopping in the destructor body ends the captures while lock_ and captured_ still exist,
    // which the callback uses.
    ~CaptureRecorder() { clipboard::ClipboardManager::instance().stop_monitoring(); }
    CaptureRecorder(const CaptureRecorder&) = delete;
    CaptureRecorder& operator=(const CaptureRecorder&) = delete;

    QList<ClipboardItem> images()
    {
        // The images are copied out under the lock, so the caller can walk the result while
        // further captures come in.
        std::lock_guard guard(lock_);
        QList<ClipboardItem> found;
        for (const ClipboardItem& item : captured_)
            if (item.content_type == clipboard::ContentKind::Image)
                found.append(item);
        return found;
    }

  private:
    // Members are built before the constructor body runs and destroyed after the destructor body,
    // so the link is there before monitoring starts and until it has stopped.
    clipboard::SystemClipboardLink link_{platform::integration().clipboard()};
    std::mutex lock_;
    QList<ClipboardItem> captured_;
};

// xclip copies the file as another program would, then serves it in the background.
bool copy_png_elsewhere(const QString& path)
{
    // The quotes keep a path with spaces in one piece. The timeout bounds an xclip that hangs, and
    // the redirection keeps the copy left in the background from holding the test's output open.
    const QByteArray command =
        "timeout 20 xclip -selection clipboard -t image/png -i '" + QFile::encodeName(path) + "' >/dev/null 2>&1";
    // A missing xclip or an expired timeout gives a non-zero status, and so false.
    return std::system(command.constData()) == 0;
}

// Answers the folder dialog with chosen (an empty one cancels it), then the next message with
// the button labelled answer, or by closing it; keeps the message's title and text.
class FolderChoiceAnswerer {
  public:
    FolderChoiceAnswerer(QString chosen, QString answer) : chosen_(std::move(chosen)), answer_(std::move(answer))
    {
        // The timer goes on firing inside the nested event loop of a modal dialog, which is how
        // look() gets to run while the tested call is blocked. It is not stopped after an answer,
        // so one object can handle the folder dialog on one tick and the message on a later one.
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(10);
    }
    // Title and text stay empty if no message shows up, which tests use to expect silence. A later
    // message overwrites an earlier one.
    QString title;
    QString text;

  private:
    void look()
    {
        // At most one window is answered per tick. Answering can close or delete windows, so going
        // on through this list could touch a dead pointer.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto* chooser = qobject_cast<QFileDialog*>(window)) {
                if (chosen_.isEmpty()) {
                    chooser->reject();
                    return;
                }
                // With nothing selected the dialog answers the folder it shows.
                chooser->setDirectory(chosen_);
                // The qualified call goes straight to QDialog, past the override in QFileDialog,
                // which is protected and would first judge the text in the name field.
                chooser->QDialog::accept();
                return;
            }
            if (auto* message = qobject_cast<StandardDialog*>(window)) {
                // The texts are read before the answer, because a click may close the box and
                // delete its labels.
                title = message->title_label ? message->title_label->text() : QString();
                text = message->text_label ? message->text_label->text() : QString();
                for (QAbstractButton* button : message->findChildren<QAbstractButton*>())
                    if (!answer_.isEmpty() && button->text() == answer_) {
                        button->click();
                        return;
                    }
                // Reached when no answer was given or no button carries its label. An unexpected
                // message is closed too, instead of blocking the test for good.
                message->reject();
                return;
            }
        }
    }

    QString chosen_;
    QString answer_;
    QTimer timer_;
};

class ClipboardLocation : public test::ManagerTest {
  protected:
    QString stored_db_path() const
    {
        return world().settings->read_key(QStringLiteral("clipboard_db_path")).toString();
    }
    // Paths are compared as plain strings, so these helpers and the expected values in the tests
    // all use native separators.
    QString old_db() const { return QDir::toNativeSeparators(db_path()); }
    QString elsewhere(const QString& name) const { return QDir::toNativeSeparators(folder.filePath(name)); }

    // Bytes 18 and 19 of the database header: the file format versions, 1 rollback journal, 2 WAL.
    QByteArray header_versions() const
    {
        QFile file(db_path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // A file shorter than 20 bytes gives fewer than two bytes here, so the comparison with the
        // expected pair fails.
        return file.read(20).mid(18);
    }

    // What SQLite's own check says of the database at path, read beside the open store.
    static std::string integrity_of(const QString& path)
    {
        sqlite3* db = nullptr;
        std::string answer = "cannot open";
        // Read-only access keeps the check from changing the database. "cannot open" also remains
        // the answer when preparing or stepping the statement fails.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            // The check gives the single row "ok" for a sound database and a description of a
            // problem otherwise, so the first row is enough.
            if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW)
                answer = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The text was copied into answer before this frees it. Finalizing must come before
            // closing, since SQLite refuses to close a connection with a live statement; a null
            // statement is accepted.
            sqlite3_finalize(statement);
        }
        // SQLite may hand out a handle even when opening fails, so the close runs on both paths.
        sqlite3_close(db);
        return answer;
    }

    // The ids come back in the order of adding, so ids[i] belongs to "item i". History windows
    // list newest first, which is the reverse.
    std::vector<qint64> add_items(int count)
    {
        std::vector<qint64> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(add(QStringLiteral("item %1").arg(i)));
        return ids;
    }

    // Runs a move to target and waits for the store to be open again.
    std::optional<QString> move_to(QWidget* parent, const QString& target, bool drop_parent = false)
    {
        // The callback holds a share of the result, so it can still write there if it runs after
        // the wait has timed out and this function has returned.
        auto changed = std::make_shared<std::optional<QString>>();
        // The pointer turns null once the thread object is deleted, which is the sign that the
        // move's thread is finished.
        QPointer<QThread> thread =
            start_clipboard_data_move(parent, old_db(), target, [changed](const QString& path) { *changed = path; });
        EXPECT_TRUE(thread);
        // Deleting the parent right after the start plays a dialog closed in the middle of a move.
        // The caller must then pass a widget made with new and not use it again.
        if (drop_parent)
            delete parent;
        // Both conditions are needed: the thread may be gone before the store is open again, and
        // an available store alone does not show that the thread has ended.
        EXPECT_TRUE(wait_until([&] { return !thread && manager().is_available(); }));
        return *changed;
    }
};

TEST_F(ClipboardLocation, MoveKeepsEveryItemAndPointsTheSettingAtTheNewFolder)
{
    // Room for every item, also in the store the move opens again; the window stays up while
    // the progress window takes the focus.
    const ScopedClipboardSetting roomy("clipboard_history_limit", 10000);
    const ScopedClipboardSetting stays("clipboard_close_after_paste", false);
    const std::vector<qint64> ids = add_items(2000);
    QStringList expected_rows;
    // Counting down gives the order of the window, "item 1999" at the top and "item 0" at the
    // bottom.
    for (int i = 1999; i >= 0; --i)
        expected_rows << QStringLiteral("item %1").arg(i);

    // Pictures copied by another program, captured by the listener into the images folder.
    std::map<QString, QByteArray> captured_hashes;
    {
        // The recorder lives only in this block, so its listener is stopped before the data moves.
        CaptureRecorder recorder;
        ASSERT_TRUE(manager().is_monitoring());
        for (int i = 0; i < 30; ++i) {
            // Every picture has its own width, from 24 x 16 at i = 0 to 53 x 20 at i = 29, so no
            // two are the same image. The colours stay in range: at i = 29 red is 232 and green
            // 23.
            QImage picture(24 + i, 16 + i % 5, QImage::Format_RGB32);
            picture.fill(QColor(8 * i, 255 - 8 * i, 90));
            picture.setPixel(i % picture.width(), 0, qRgb(255, 255, 255));
            const QString path = folder.filePath(QStringLiteral("copied-%1.png").arg(i));
            ASSERT_TRUE(picture.save(path));
            ASSERT_TRUE(copy_png_elsewhere(path)) << i;
            // Each capture is awaited before the next copy, which would otherwise replace the
            // clipboard content before the listener had read it.
            ASSERT_TRUE(wait_until([&] { return recorder.images().size() == i + 1; })) << "capture " << i;
        }
        for (const ClipboardItem& image : recorder.images()) {
            ASSERT_TRUE(image.image_id);
            const std::optional<QByteArray> bytes = manager().image_bytes(*image.image_id);
            ASSERT_TRUE(bytes && !bytes->isEmpty()) << image.image_id->toStdString();
            captured_hashes[*image.image_id] = sha256(*bytes);
            // Pictures are newer than the text items, and each is newer than the one before, so
            // prepending puts the last capture at the top.
            expected_rows.prepend(image.content);
        }
    }
    // The map is keyed by image id, so two captures sharing an id would leave fewer than 30
    // entries.
    ASSERT_EQ(captured_hashes.size(), 30u) << "every copy is an item of its own";
    // And files of every kind the folder holds beside them: flat, in a dated subfolder and hidden.
    const QString images = manager().images_dir().value_or(QString());
    ASSERT_FALSE(images.isEmpty());
    for (int i = 30; i < 300; ++i) {
        // The remainder of i picks the place: 30 becomes 2026/12/30.png, 31 becomes 31.png and 32
        // the hidden .32.png. The contents differ as well, such as "30" repeated 127 times, so
        // mixed-up files would show in the hashes.
        const QString name = i % 3 == 0   ? QStringLiteral("2026/12/%1.png").arg(i)
                             : i % 3 == 1 ? QStringLiteral("%1.png").arg(i)
                                          : QStringLiteral(".%1.png").arg(i);
        make_test_file(images, name, QByteArray::number(i).repeated(97 + i));
    }
    // Taken after the last file is written and before the move, this is the reference for the tree
    // in the new folder.
    const std::map<QString, QByteArray> image_files = hashed_tree(images);
    // The 30 captures and the 270 files made here add up to 300; the comparison leaves room for
    // further files in the folder.
    ASSERT_GE(image_files.size(), 300u);

    ClipboardWindow window;
    window.show();
    ASSERT_TRUE(wait_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(load_every_page(window));
    ASSERT_EQ(shown_contents(window), expected_rows);

    QWidget parent;
    const QString target = elsewhere(QStringLiteral("moved"));
    auto changed = std::make_shared<std::optional<QString>>();
    QPointer<QThread> thread =
        start_clipboard_data_move(&parent, old_db(), target, [changed](const QString& path) { *changed = path; });
    ASSERT_TRUE(thread);
    // Checked straight after the call returns, with no wait in between: the window has to be
    // hidden by the time the move has started.
    EXPECT_FALSE(window.isVisible()) << "no window reads the store while it is closed";
    // Opened again while the data moves: nothing to show until the moved data is open.
    window.show();
    EXPECT_EQ(window.list()->count(), 0);
    // The longer limit leaves time to move 2000 items and at least 300 files.
    ASSERT_TRUE(wait_until([&] { return !thread && manager().is_available(); }, 60000));
    ASSERT_TRUE(wait_until([&] { return window.list()->count() > 0; })) << "the shown window reloads";
    ASSERT_TRUE(load_every_page(window));
    EXPECT_EQ(shown_contents(window), expected_rows);

    const QString new_db = QDir::toNativeSeparators(target + "/clipboard.db");
    // The callback, the stored setting and the manager must all name the new file. value_or turns
    // an absent path into an empty string, which fails the comparison instead of being
    // dereferenced.
    EXPECT_EQ(changed->value_or(QString()), new_db);
    EXPECT_EQ(stored_db_path(), new_db);
    EXPECT_EQ(manager().database_path().value_or(QString()), new_db);
    EXPECT_FALSE(QFileInfo::exists(old_db()));
    EXPECT_FALSE(QFileInfo::exists(images)) << "the old images folder is gone";
    EXPECT_EQ(integrity_of(new_db), "ok");
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // Items are looked up by the ids they had before the move, so a copy that numbered them
        // anew would fail.
        const auto item = manager().item(ids[i]);
        ASSERT_TRUE(item) << i;
        EXPECT_EQ(item->content, QStringLiteral("item %1").arg(i));
    }
    EXPECT_EQ(hashed_tree(target + "/images"), image_files);
    for (const auto& [image_id, hash] : captured_hashes) {
        // The tree comparison covers the files alone; this asks the manager, so the ids in the
        // moved database must also lead to the right pictures in the new folder.
        const std::optional<QByteArray> bytes = manager().image_bytes(image_id);
        ASSERT_TRUE(bytes) << image_id.toStdString();
        EXPECT_EQ(sha256(*bytes), hash) << image_id.toStdString();
    }
}

TEST_F(ClipboardLocation, AMoveWhoseDialogWentAwayStillCompletes)
{
    add_items(3);
    const QString target = elsewhere(QStringLiteral("moved"));
    // move_to deletes this widget as soon as the move has started, and the callback is then
    // expected not to run, which leaves the result empty.
    const std::optional<QString> changed = move_to(new QWidget, target, true);
    EXPECT_FALSE(changed) << "nobody is left to tell";
    EXPECT_EQ(stored_db_path(), QDir::toNativeSeparators(target + "/clipboard.db"));
    EXPECT_EQ(manager().database_path().value_or(QString()), stored_db_path());
}

TEST_F(ClipboardLocation, AFailedMoveReopensTheOldDataAndKeepsTheSetting)
{
    const std::vector<qint64> ids = add_items(3);
    // Storing the old path explicitly gives the later check a definite value that the failed move
    // has to leave alone.
    world().settings->set_value(QStringLiteral("clipboard_db_path"), old_db());
    // The staging folder cannot be made below a file.
    const QString blocked = make_test_file(folder.path(), "plain-file", "x") + "/target";
    // move_to waits until the store is available, which after a failure means that the old
    // database has been opened again.
    const std::optional<QString> changed = move_to(new QWidget, blocked, true);
    EXPECT_FALSE(changed);
    EXPECT_EQ(stored_db_path(), old_db());
    EXPECT_EQ(manager().database_path().value_or(QString()), old_db());
    EXPECT_TRUE(manager().item(ids.front()));
}

TEST_F(ClipboardLocation, UsingExistingDataOpensItAndSavesItsPath)
{
    const ScopedClipboardSetting stays("clipboard_close_after_paste", false);
    add_items(2);
    // Data left in other folders: a database with items of its own, and only pictures.
    const QString theirs = elsewhere(QStringLiteral("theirs"));
    // The manager itself makes the foreign data: reopening at a path in a folder that does not
    // exist yet creates the database, and the second reopen returns to the fixture's own.
    ASSERT_TRUE(manager().reopen(theirs + "/clipboard.db"));
    add(QStringLiteral("their first"));
    add(QStringLiteral("their second"));
    ASSERT_TRUE(manager().reopen(db_path()));
    const QString pictures = elsewhere(QStringLiteral("pictures"));
    make_test_file(pictures, "images/kept.png", "png");

    ClipboardWindow window;
    window.show();
    ASSERT_TRUE(wait_until([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }));
    ASSERT_EQ(shown_contents(window), (QStringList{"item 1", "item 0"}));
    struct Case {
        QString folder;
        QStringList rows;
    };
    const std::vector<Case> cases = {
        {theirs, {"their second", "their first"}}, {pictures, {}}, // a new database made beside the pictures
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        std::optional<QString> changed;
        // Unlike a move, this switch is finished when it returns, so the callback may write to a
        // local by reference. The current path is asked of the manager each time, because the
        // second case starts from the folder the first one switched to.
        ASSERT_TRUE(switch_to_existing_clipboard_data(nullptr, c.folder, manager().database_path().value_or(QString()),
                                                      [&](const QString& path) { changed = path; }));
        const QString new_db = QDir::toNativeSeparators(c.folder + "/clipboard.db");
        EXPECT_EQ(changed.value_or(QString()), new_db);
        EXPECT_EQ(stored_db_path(), new_db);
        EXPECT_EQ(manager().database_path().value_or(QString()), new_db);
        EXPECT_TRUE(QFileInfo::exists(new_db));
        // The window may reload later than the switch returns, hence the wait. For the pictures
        // folder the list has to become empty, as the new database knows none of the files beside
        // it.
        EXPECT_TRUE(wait_until([&] { return shown_contents(window) == c.rows; }))
            << "the open window shows the data switched to: " << shown_contents(window).join('|').toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(old_db())) << "the data left stays where it is";
}

TEST_F(ClipboardLocation, TheChosenFolderDecidesBetweenRefusingSwitchingAndMoving)
{
    QDir().mkpath(folder.filePath("images/below"));
    const QString theirs = elsewhere(QStringLiteral("theirs"));
    ASSERT_TRUE(manager().reopen(theirs + "/clipboard.db"));
    const qint64 their_item = add(QStringLiteral("their item"));
    // The name begins with "images" without lying inside that folder, so a check that only
    // compared the start of the path would wrongly refuse it.
    const QString sibling = elsewhere(QStringLiteral("imagesX"));
    QDir().mkpath(sibling);
    struct Case {
        const char* name;
        QString chosen;
        QString answer;
        QString title;
        QString text;
        QString opened; // the folder whose data is open afterwards
    };
    const QString here = folder.path();
    const QString existing = QStringLiteral(
        "The selected folder already contains clipboard data.\nUse That Data: switch to it and leave the "
        "current data where it is.\nReplace: move the current data there; the data already in that "
        "folder will be deleted.");
    // Empty title and text mean that no message may appear. The moving case has to stay last,
    // since it takes away the old database the other cases start from.
    const std::vector<Case> cases = {
        {"cancelled", {}, {}, {}, {}, here},
        {"the current folder", here, {}, "Info", "The selected folder is already the current location.", here},
        {"below the images folder",
         folder.filePath("images/below"),
         {},
         "Error",
         "Please choose a folder outside the current clipboard images folder.",
         here},
        {"data there, cancelled", theirs, "Cancel", "Existing Clipboard Data", existing, here},
        {"data there, used", theirs, "Use That Data", "Existing Clipboard Data", existing, theirs},
        {"a sibling named like the images folder", sibling, {}, {}, {}, sibling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the fixture's database and setting again, because the case before
        // may have switched to other data.
        ASSERT_TRUE(manager().reopen(db_path()));
        save_clipboard_db_path(old_db());
        const qint64 mine = add(QStringLiteral("mine"));
        QWidget parent;
        parent.show();
        // It has to exist before the next call, which opens its dialogs modally and does not
        // return until they are answered.
        FolderChoiceAnswerer answerer(c.chosen, c.answer);
        QPointer<QThread> thread = change_clipboard_data_location(&parent, [](const QString&) {});
        const bool moves = c.opened == sibling;
        EXPECT_EQ(bool(thread), moves);
        // Without a move the thread pointer is null from the start, so only the availability of
        // the store counts.
        ASSERT_TRUE(wait_until([&] { return !thread && manager().is_available(); }, 60000));
        EXPECT_EQ(answerer.title, c.title);
        EXPECT_EQ(answerer.text, c.text);
        const QString open_db = QDir::toNativeSeparators(c.opened + "/clipboard.db");
        EXPECT_EQ(manager().database_path().value_or(QString()), open_db);
        EXPECT_EQ(stored_db_path(), open_db);
        // The item shows which database is really open. Its content is compared as well, because
        // two databases can use the same id for different items.
        if (c.opened == theirs)
            EXPECT_EQ(manager().item(their_item).value_or(ClipboardItem{}).content, "their item");
        else
            EXPECT_EQ(manager().item(mine).value_or(ClipboardItem{}).content, "mine");
        // Only a move removes the old file; switching to other data leaves it in place.
        EXPECT_EQ(QFileInfo::exists(old_db()), !moves);
    }
}

TEST_F(ClipboardLocation, DataThatWillNotOpenLeavesTheCurrentDataInUse)
{
    const qint64 id = add(QStringLiteral("kept"));
    world().settings->set_value(QStringLiteral("clipboard_db_path"), old_db());
    const QString other = elsewhere(QStringLiteral("broken"));
    // A history made by a newer version, which this one never opens.
    ASSERT_TRUE(QDir().mkpath(other));
    sqlite3* newer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(other + "/clipboard.db").constData(), &newer), SQLITE_OK);
    const int made = sqlite3_exec(newer, "CREATE TABLE t(x); PRAGMA user_version = 99;", nullptr, nullptr, nullptr);
    // Closing comes before the assertion, which would leave the test on failure with the handle
    // still open.
    sqlite3_close(newer);
    ASSERT_EQ(made, SQLITE_OK);
    // The error message is modal: answer it as soon as it shows.
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<StandardDialog*>(window); box && box->isVisible()) {
                shown = box->text_label ? box->text_label->text() : QString();
                box->reject();
            }
    });
    // Started before the switch, because the error box blocks that call until a tick of this timer
    // rejects it.
    closer.start(20);
    bool called = false;
    EXPECT_FALSE(switch_to_existing_clipboard_data(nullptr, other, old_db(), [&](const QString&) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(shown.startsWith(QLatin1String("Cannot open the clipboard data"))) << shown.toStdString();
    EXPECT_EQ(stored_db_path(), old_db());
    EXPECT_EQ(manager().database_path().value_or(QString()), old_db());
    EXPECT_TRUE(manager().item(id));
}

TEST_F(ClipboardLocation, ChosenFoldersAreSortedBeforeAnythingMoves)
{
    make_test_file(folder.path(), "images/a.png", "a");
    make_test_file(folder.path(), "full/clipboard.db-shm", "shm");
    make_test_file(folder.path(), "pictures/images/.hidden", "h");
    QDir().mkpath(folder.filePath("bare/images"));
    QDir().mkpath(folder.filePath("imagesX"));
    // The link leads back to the data folder itself, so the same place can be reached by two
    // different paths.
    ASSERT_TRUE(QFile::link(folder.path(), folder.filePath("alias")));
    struct Case {
        QString chosen;
        ClipboardTarget expected;
    };
    // The borders between the answers: "alias/images/sub" does not exist and still counts as
    // inside the images. A lone "clipboard.db-shm" or a single hidden picture is data, while an
    // empty images folder, as in "bare", is not.
    const std::vector<Case> cases = {
        {folder.path() + "/", ClipboardTarget::same_folder},
        {folder.filePath("alias"), ClipboardTarget::same_folder},
        {folder.filePath("images"), ClipboardTarget::inside_images},
        {folder.filePath("alias/images/sub"), ClipboardTarget::inside_images},
        {folder.filePath("imagesX"), ClipboardTarget::empty},
        {folder.filePath("bare"), ClipboardTarget::empty},
        {folder.filePath("full"), ClipboardTarget::has_data},
        {folder.filePath("pictures"), ClipboardTarget::has_data},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_clipboard_target(old_db(), c.chosen), c.expected) << c.chosen.toStdString();
}

TEST_F(ClipboardLocation, LocationTextNamesTheOpenDatabase)
{
    EXPECT_EQ(clipboard_location_text(), manager().database_path().value_or(QString()));
    // With the database released there is no path to show, and a fixed text takes its place.
    manager().release_database();
    EXPECT_EQ(clipboard_location_text(), QStringLiteral("Clipboard module not available"));
}

TEST_F(ClipboardLocation, StorageSwitchFollowsTheStoresJournalMode)
{
    SwitchSettingCard toggle(IconArg(), QStringLiteral("Single-File Database"), QString());
    QSignalSpy toggled(&toggle, &SwitchSettingCard::checkedChanged);
    // The order covers a change in both directions and ends in single-file mode, which the file
    // checks after the loop rely on.
    for (const bool single : {true, false, true}) {
        SCOPED_TRACE(single);
        ASSERT_TRUE(manager().set_storage_mode(single));
        sync_single_file_switch(&toggle);
        EXPECT_EQ(toggle.isChecked(), single);
        EXPECT_TRUE(toggle.isEnabled());
    }
    // The store is closed before its files are examined, since an open connection can keep
    // companion files and unwritten changes.
    manager().release_database();
    EXPECT_FALSE(QFileInfo::exists(db_path() + "-wal")) << "single-file mode leaves no companions";
    EXPECT_FALSE(QFileInfo::exists(db_path() + "-shm"));
    EXPECT_EQ(header_versions(), QByteArray("\x01\x01", 2)) << "rollback-journal file format";
    // The mode can only be changed on an open store, so it is reopened first. Write-ahead logging
    // is recorded in the database header, which is why it can still be read there after the
    // release.
    ASSERT_TRUE(manager().reopen(db_path()) && manager().set_storage_mode(false));
    manager().release_database();
    EXPECT_EQ(header_versions(), QByteArray("\x02\x02", 2)) << "write-ahead-log file format";
    // With no store open there is no mode to show, so the switch must go off and be disabled.
    sync_single_file_switch(&toggle);
    EXPECT_FALSE(toggle.isChecked());
    EXPECT_FALSE(toggle.isEnabled());
    EXPECT_TRUE(toggled.isEmpty()) << "keeping the switch in step never toggles the mode";
}

TEST_F(ClipboardLocation, ClearingKeepsPinnedAndGroupedUnlessAskedForEverything)
{
    const qint64 pinned = add(QStringLiteral("pinned"));
    const qint64 loose = add(QStringLiteral("loose"));
    const qint64 grouped = add(QStringLiteral("grouped"));
    const auto group = manager().create_group("g", std::nullopt, std::nullopt, 0, std::nullopt);
    // The three steps stop at the first failure, so the clearing below runs only with one pinned,
    // one grouped and one loose item in place.
    ASSERT_TRUE(group && manager().toggle_pin(pinned) && manager().move_item_to_group(grouped, group));

    ASSERT_TRUE(clear_clipboard_history(false));
    EXPECT_TRUE(manager().item(pinned));
    EXPECT_TRUE(manager().item(grouped));
    EXPECT_FALSE(manager().item(loose));
    ASSERT_TRUE(clear_clipboard_history(true));
    EXPECT_FALSE(manager().item(pinned));
    EXPECT_FALSE(manager().item(grouped));
    manager().release_database();
    EXPECT_FALSE(clear_clipboard_history(true)) << "no store, nothing cleared";
}

TEST_F(ClipboardLocation, NothingMovesSwitchesOrClearsTheStoreWhileAnImportRuns)
{
    const qint64 kept = add(QStringLiteral("kept through the refusals"));
    save_clipboard_db_path(old_db());
    // The store starts in write-ahead-log mode, so a storage switch that went through despite the
    // import would show in is_single_file_storage().
    ASSERT_TRUE(manager().set_storage_mode(false));
    const QString target = elsewhere(QStringLiteral("target"));
    QDir().mkpath(target);
    const QString theirs = elsewhere(QStringLiteral("theirs"));
    QWidget parent;
    parent.show();
    auto* toggle = new SwitchSettingCard(IconArg(), QStringLiteral("Single-File Database"), QString(), &parent);
    bool refreshed = false;
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"the data folder's move",
         [&] { EXPECT_FALSE(change_clipboard_data_location(&parent, [](const QString&) {})); }},
        {"the move once the folder is chosen",
         [&] { EXPECT_FALSE(start_clipboard_data_move(&parent, old_db(), target, [](const QString&) {})); }},
        {"using the data of another folder",
         [&] { EXPECT_FALSE(switch_to_existing_clipboard_data(&parent, theirs, old_db(), [](const QString&) {})); }},
        {"the storage switch",
         [&] {
             // The handler is called directly, as if the user had just switched on. After the
             // refusal the card must show off, in line with the mode the store still has.
             on_single_file_toggled(toggle, true);
             EXPECT_FALSE(toggle->isChecked());
         }},
        {"clearing", [&] { clear_clipboard_history_confirmed(&parent, [&](int) { refreshed = true; }); }},
    };
    // The run lasts until the end of the test, so it also covers the clear after the loop. It
    // begins after the setup, which changes the storage mode itself.
    const clipboard::ImportRun run(manager());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A question or a folder chooser that still came up is answered as the user would go on.
        FolderChoiceAnswerer answerer(target, QStringLiteral("Yes"));
        c.act();
        // The refusal's box holds only its window and returns at once: it is there to be read.
        EXPECT_TRUE(wait_until([&] { return !answerer.title.isEmpty(); }));
        EXPECT_EQ(answerer.title, QStringLiteral("Info"));
        EXPECT_EQ(answerer.text, QStringLiteral("An import from CSV is still running. Wait until it has finished, or "
                                                "cancel it, and try again."));
        // Each refusal must leave everything as it was: the open path, the setting, the item, the
        // storage mode and both folders named as targets.
        EXPECT_EQ(manager().database_path().value_or(QString()), old_db());
        EXPECT_EQ(stored_db_path(), old_db());
        EXPECT_TRUE(manager().item(kept));
        EXPECT_FALSE(manager().is_single_file_storage());
        EXPECT_FALSE(QFileInfo::exists(target + "/clipboard.db"));
        EXPECT_FALSE(QFileInfo::exists(theirs + "/clipboard.db"));
    }
    // The callback of the confirmed clear runs in none of the cases, as nothing was cleared that a
    // view would have to reload.
    EXPECT_FALSE(refreshed);
    EXPECT_FALSE(clear_clipboard_history(true)) << "the clear itself refuses too";
    EXPECT_TRUE(manager().item(kept));
}

TEST(ClipboardMoveProgress, GalleryLightAndDark)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    // The pictures are for people to look at, so an ordinary run without the variable skips the
    // test before it touches theme or scale.
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the picture";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, qApp);
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        // Two themes at two scales give four files, the first being
        // clipboard_move_progress_light_100.png.
        for (int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            QWidget parent;
            parent.resize(640, 420);
            parent.show();
            QProgressDialog* progress = show_clipboard_move_progress(&parent);
            // Value and label agree: 430.1 MB of 1.00 GB, or 1024 MB, is 42.0 percent.
            progress->setValue(42);
            progress->setLabelText(QStringLiteral("Moving clipboard data... 430.1 MB / 1.00 GB"));
            // The dialog is grabbed only once it is visible, so that the picture shows it laid out
            // at the current scale.
            ASSERT_TRUE(wait_until([&] { return progress->isVisible(); }));
            const QImage page = test::compose_gallery_page(
                QStringLiteral("Moving clipboard data, %1, %2 %").arg(QLatin1String(theme)).arg(percent),
                {{QStringLiteral("progress"), progress->grab().toImage()}});
            EXPECT_TRUE(page.save(QStringLiteral("%1/clipboard_move_progress_%2_%3.png")
                                      .arg(QString::fromLocal8Bit(folder), QLatin1String(theme))
                                      .arg(percent)));
        }
    }
    // Theme and scale belong to shared instances, so they are set to light and 100 percent for the
    // tests that follow in the same process.
    UIThemeManager::instance()->set_mode("light", false);
    UIScaleManager::instance()->set_percent(100);
}

} // namespace
} // namespace velqa
