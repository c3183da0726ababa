// Saving a history image: the format and suffix rules, the proposed name, loading the stored
// image, and the whole operation through the program's and the system's save dialogs.
#include "clipboard/history_image_saver.h"
#include "file_size_limit.h"
#include "manager_fixture.h"
#include "save/save_image_dialog.h"
#include "tests/support/file_dialog_choice.h"
#include "ui/kit/standard_dialog.h"
#include "wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

using namespace velqa;
using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

// The shown top-level window of that type, modal or not.
template <typename T> T* shown_window()
{
    // topLevelWidgets() also lists hidden windows, hence the visibility check. The cast accepts
    // subclasses, so asking for QDialog finds an open dialog of whatever kind; the tests use that
    // to show that none is left.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

// A suffix in the path beats the chosen filter: shot.webp under the PNG filter is WEBP. Without
// one, the filter's first pattern counts, so "*.jpg *.jpeg" gives JPG, and a filter without a
// suffix, or an empty one, gives PNG. The result is the suffix in capitals and is not checked
// against known formats, as x.tar.Gz giving GZ shows.
TEST(HistoryImageFormat, SuffixWinsThenTheFilterThenPng)
{
    struct Case {
        const char* path;
        const char* filter;
        const char* format;
    };
    const Case cases[] = {
        {"/a/shot.jpeg", "PNG Image (*.png)", "JPEG"},
        {"/a/shot.webp", "PNG Image (*.png)", "WEBP"},
        {"/a/shot", "JPEG Image (*.jpg *.jpeg)", "JPG"},
        {"/a/shot", "PDF (*.pdf)", "PDF"},
        {"/a/shot", "All Files (*)", "PNG"},
        {"/a/shot", "", "PNG"},
        {"/a/.hidden", "Bitmap Image (*.bmp)", "BMP"},
        {"/a/x.tar.Gz", "", "GZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(image_format_for_save(c.path, c.filter), c.format);
    }
}

TEST(HistoryImageFormat, SuffixStartsAtTheLastDotUnlessOnlyLeadingDotsExist)
{
    struct Case {
        const char* path;
        const char* suffix;
    };
    for (const Case& c : {Case{"/a/b.png", ".png"}, Case{"/a/b", ""}, Case{"/a/.png", ""}, Case{"/a/..png", ""},
                          Case{"/a/.x.JPG", ".JPG"}, Case{"/a.d/b", ""}, Case{"/a/b.", "."}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_suffix(c.path), c.suffix);
    }
}

// The id is the fallback while created_at is unset; a valid time takes over, written as year,
// month, day, then hours, minutes, seconds with leading zeros.
TEST(HistoryImageFormat, ProposedNameUsesTheCreationTimeOrTheId)
{
    ClipboardItem item;
    item.id = 42;
    EXPECT_EQ(proposed_image_base_name(item), "clipboard_image_42");
    item.created_at = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    EXPECT_EQ(proposed_image_base_name(item), "clipboard_image_20260304_050607");
}

// Sets the save dialog style to "classic" so that a save goes straight to the system's file
// dialog, the one answer_file_dialog knows how to answer. The save calls block while a dialog is
// open, so a test lines up its answers first and then calls.
class HistoryImageSaver : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        world().settings->set_value("save_dialog_style", "classic");
    }
    void TearDown() override
    {
        world().settings->set_value("save_dialog_style", "modern");
        ManagerTest::TearDown();
    }

    // An image item whose picture lies in the store's images folder.
    ClipboardItem stored_image(const QString& image_id, const QSize& size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(QColor(30, 120, 200));
        const std::optional<QString> folder = manager().images_dir();
        // EXPECT instead of ASSERT, as a fatal check cannot be used in a function that returns a
        // value; value_or then keeps the next line from reading an empty optional.
        EXPECT_TRUE(folder);
        EXPECT_TRUE(image.save(QDir(folder.value_or(QString())).filePath(image_id + ".png")));
        ClipboardItem item;
        // With created_at left unset, this id ends up in the proposed name: clipboard_image_7.
        item.id = 7;
        item.content_type = ContentKind::Image;
        item.image_id = image_id;
        return item;
    }

    // Runs handler on the next shown window of that type. It looks on a timer rather than
    // waiting inside one, so several answers can be lined up for dialogs that open in turn.
    template <typename T> static void on_window(std::function<void(T*)> handler)
    {
        // Owned by the application so that it outlives this call; it keeps firing inside the event
        // loop of the dialog it waits for.
        auto* timer = new QTimer(qApp);
        auto deadline = std::make_shared<QDeadlineTimer>(10000);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, handler] {
            if (T* window = shown_window<T>()) {
                timer->deleteLater();
                // Stopped before the handler runs, because the handler may open another dialog
                // whose event loop would let this timer fire again.
                timer->stop();
                handler(window);
            } else if (deadline->hasExpired()) {
                timer->deleteLater();
                timer->stop();
                // Without the deadline a window that never shows would leave the timer polling for
                // good; this records a failure after ten seconds instead.
                ADD_FAILURE() << "no " << T::staticMetaObject.className() << " showed";
            }
        });
        timer->start(10);
    }

    // Answers the next file dialog: path in the filter, or cancels for an empty path.
    static void answer_file_dialog(const QString& path, const QString& filter)
    {
        on_window<QFileDialog>([path, filter](QFileDialog* dialog) {
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectNameFilter(filter);
            velqa::test::choose_in_file_dialog(dialog, path);
            // QFileDialog makes accept() protected while QDialog has it public. The function is
            // virtual, so the call through the base still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    // Closes the next message dialog and hands back its text.
    static void read_message(QString* text)
    {
        // The text is written when the dialog shows, so the string must live until then. Rejecting
        // the dialog ends its loop, which lets the blocked save call return.
        on_window<StandardDialog>([text](StandardDialog* dialog) {
            *text = dialog->title_label->text() + " / " + dialog->text_label->text();
            dialog->reject();
        });
    }

    // A fresh folder for each test, removed with the fixture; the file count in the system dialog
    // test relies on its starting empty.
    QTemporaryDir out;
};

TEST_F(HistoryImageSaver, LoadsOnlyStoredImagesOfImageItems)
{
    const ClipboardItem item = stored_image("saver1", QSize(5, 3));
    EXPECT_EQ(load_item_image(manager(), item).size(), QSize(5, 3));
    EXPECT_TRUE(load_item_image(manager(), std::nullopt).isNull());
    ClipboardItem text = item;
    text.content_type = ContentKind::Text;
    EXPECT_TRUE(load_item_image(manager(), text).isNull());
    ClipboardItem missing = item;
    missing.image_id = "nothing_stored";
    EXPECT_TRUE(load_item_image(manager(), missing).isNull());
    ClipboardItem broken = item;
    broken.image_id = "broken";
    {
        // The file exists but cannot be decoded, unlike the missing one above. The inner block
        // closes it, so the bytes are on disk before the load.
        QFile file(QDir(*manager().images_dir()).filePath("broken.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    EXPECT_TRUE(load_item_image(manager(), broken).isNull());
}

TEST_F(HistoryImageSaver, SystemDialogWritesTheTypedSuffixOrTheFiltersFormat)
{
    const ClipboardItem item = stored_image("saver2", QSize(6, 4));
    struct Case {
        const char* typed;
        const char* filter;
        const char* written;
        const char* format;
    };
    // The typed suffix decides where there is one. Otherwise the filter's first suffix is added,
    // so no_suffix becomes no_suffix.jpg, and .hidden, whose dot is no suffix, becomes
    // .hidden.bmp.
    const Case cases[] = {
        {"typed.webp", "PNG Image (*.png)", "typed.webp", "webp"},
        {"no_suffix", "JPEG Image (*.jpg *.jpeg)", "no_suffix.jpg", "jpeg"},
        {".hidden", "Bitmap Image (*.bmp)", ".hidden.bmp", "bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        answer_file_dialog(out.filePath(c.typed), c.filter);
        save_item_image_as(nullptr, manager(), item);
        const QString written = out.filePath(c.written);
        ASSERT_TRUE(QFile::exists(written));
        // The reader looks into the file, so a PNG merely named .webp would not pass.
        EXPECT_EQ(QImageReader(written).format(), c.format);
        EXPECT_EQ(QImage(written).size(), QSize(6, 4));
    }
    answer_file_dialog(out.filePath("document"), "PDF (*.pdf)");
    save_item_image_as(nullptr, manager(), item);
    QFile pdf(out.filePath("document.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The PDF is recognised by its opening bytes instead of being read back as a picture.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    answer_file_dialog({}, {});
    save_item_image_as(nullptr, manager(), item);
    // Three pictures and the PDF make four. The Hidden flag is needed to count .hidden.bmp.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 4) << "cancelling writes nothing";
}

TEST_F(HistoryImageSaver, FailuresAreShownInTheWindowsWords)
{
    ClipboardItem missing = stored_image("saver3", QSize(2, 2));
    missing.image_id = "gone";
    QString message;
    read_message(&message);
    save_item_image_as(nullptr, manager(), missing);
    EXPECT_EQ(message, "Save Failed / Image data is unavailable.");

    const ClipboardItem item = stored_image("saver4", QSize(2, 2));
    // A file size limit of one byte makes the write fail, as a full disk would.
    answer_file_dialog(out.filePath("too_large.png"), "PNG Image (*.png)");
    // Two answers now wait at once, one for the file dialog and one for the message. Each looks
    // for its own window type, so the order in which they were set up does not matter.
    read_message(&message);
    // Otherwise the text from the first failure would still be there if no second message came.
    message.clear();
    {
        // The limit lasts for this block alone, so it covers the save but not the picture stored
        // above or whatever is written later.
        const velqa::test::FileSizeLimit limit(1);
        ASSERT_TRUE(limit.active());
        save_item_image_as(nullptr, manager(), item);
    }
    EXPECT_EQ(message, "Save Failed / Failed to save image.");

    // Items that are no image items, or have no image id, are ignored without a word.
    ClipboardItem no_id = item;
    no_id.image_id = QString();
    save_item_image_as(nullptr, manager(), no_id);
    save_item_image_as(nullptr, manager(), std::nullopt);
    EXPECT_EQ(shown_window<QDialog>(), nullptr);
}

TEST_F(HistoryImageSaver, TheProgramsDialogRunsFirstAndCanHandOverToTheSystemDialog)
{
    // Replaces the "classic" that SetUp wrote, so the program's own dialog opens first.
    world().settings->set_value("save_dialog_style", "modern");
    const ClipboardItem item = stored_image("saver5", QSize(3, 3));
    // Cancelled: no system dialog follows.
    on_window<SaveImageDialog>([](SaveImageDialog* dialog) { dialog->reject(); });
    save_item_image_as(nullptr, manager(), item);
    EXPECT_EQ(shown_window<QDialog>(), nullptr);

    // The way out to the system dialog goes on there, with the proposed name.
    QString proposed;
    on_window<SaveImageDialog>([](SaveImageDialog* dialog) {
        // It asks whether to switch for good; yes.
        on_window<StandardDialog>([](StandardDialog* question) {
            for (QPushButton* button : question->findChildren<QPushButton*>())
                if (button->text() == "Yes")
                    button->click();
        });
        emit dialog->classic_link()->linkActivated("classic");
    });
    // Waits from the start although its dialog opens last, after the program's dialog and the
    // question. It reads the selected file before choosing another, since that is where the
    // proposed name stands.
    on_window<QFileDialog>([this, &proposed](QFileDialog* files) {
        proposed = files->selectedFiles().value(0);
        velqa::test::choose_in_file_dialog(files, out.filePath("handed_over.png"));
        static_cast<QDialog*>(files)->accept();
    });
    save_item_image_as(nullptr, manager(), item);
    // Only the end is compared, as the folder in front of it depends on the machine.
    EXPECT_TRUE(proposed.endsWith("/clipboard_image_7.png"));
    EXPECT_EQ(QImage(out.filePath("handed_over.png")).size(), QSize(3, 3));
}

} // namespace
