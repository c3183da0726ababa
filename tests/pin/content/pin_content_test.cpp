// The four kinds of pin content behind one window on the test desktop: what each offers (the
// annotation toolbar, the recognised-text switch, a full-size picture), what its copy action puts
// on the clipboard, and that a closed pin lets go of its picture and its file selection.
#include "pin/content/pin_content.h"
#include "pin/content/pin_file_card.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/output/pin_output.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/content/gif_fixture.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace velqa::test {
namespace {

// The kind of data a copy should leave on the clipboard; copied_as turns each value into the
// formats that must be there and those that must not.
enum class Copied { image, animation_file, text };

class PinContents : public ::testing::Test {
  public:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override
    {
        PinManager::instance()->close_all();
        // A closed pin is destroyed a little later, so this waits until none is left; otherwise a
        // dying window could run on into the next test or outlive the folder.
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
    }

    // Takes a null pin as well: the failure is recorded and null is returned, so the caller has to
    // check.
    static PinWindow* shown(PinWindow* pin)
    {
        EXPECT_TRUE(pin && wait_until([&] { return pin->isVisible(); }));
        return pin;
    }

    PinWindow* image_pin()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        return shown(PinManager::instance()->create_pin(image, {300, 300}, settings_store()));
    }

    PinWindow* animation_pin()
    {
        const QString gif = folder.filePath(QStringLiteral("moving bar.gif"));
        EXPECT_TRUE(write_gif(gif, {}));
        return shown(PinManager::instance()->create_file_image_pin(gif, settings_store()));
    }

    PinWindow* text_pin()
    {
        std::unique_ptr<PinTextContent> made;
        // The page is made by a job that delivers it through this callback, possibly after the
        // call returns. The callback writes to the local variable, which has to stay alive until
        // the wait below has seen the result.
        start_text_content_job(QStringLiteral("A line of text"), QString(), false, qApp,
                               [&](std::unique_ptr<PinTextContent> content) { made = std::move(content); });
        EXPECT_TRUE(wait_until([&] { return made != nullptr; }));
        // The pin takes over ownership of the content. If the job delivered nothing, null goes
        // back and the test's own check stops it.
        return made ? shown(PinManager::instance()->create_text_pin(std::move(made), {300, 300}, settings_store()))
                    : nullptr;
    }

    PinWindow* file_pin()
    {
        const QList<QString> paths{make_test_file(folder.path(), QStringLiteral("a.txt")),
                                   make_test_file(folder.path(), QStringLiteral("b.txt"))};
        return shown(
            PinManager::instance()->create_file_pin(PinFileCard(paths, {500, 116}), {300, 300}, settings_store()));
    }

    QTemporaryDir folder;
};

// Waits for what the copy action put on the clipboard; false when the other kinds of data are
// there instead, or nothing comes.
bool copied_as(Copied expected)
{
    // The clipboard can be filled after the copy action returns, so the formats are looked at
    // again until they fit. Unwanted formats count too: an image that came with links or text
    // would not pass as a plain image.
    return wait_until([&] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        switch (expected) {
        case Copied::image:
            return data && data->hasFormat(QStringLiteral("image/png")) && !data->hasUrls() && !data->hasText();
        case Copied::animation_file:
            return data && data->hasUrls() && data->formats().contains(QStringLiteral("image/gif"));
        case Copied::text:
            return data && data->text() == QLatin1String("A line of text") && !data->hasImage();
        }
        return false;
    });
}

TEST_F(PinContents, EachKindOffersItsOwnActionsAndCopiesItsOwnData)
{
    struct Case {
        const char* kind;
        // Holds a pointer to a member function of the fixture, so it is called with the fixture
        // itself as its argument.
        std::function<PinWindow*(PinContents&)> make;
        bool toolbar;
        bool text_switch;
        bool full_size_picture;
        Copied copied;
    };
    const Case cases[] = {
        {"image", &PinContents::image_pin, true, true, true, Copied::image},
        {"animation", &PinContents::animation_pin, false, false, true, Copied::animation_file},
        {"text page", &PinContents::text_pin, true, true, false, Copied::text},
        // With no card selected the copy action falls back to the pin's image.
        {"file cards", &PinContents::file_pin, true, false, true, Copied::image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PinWindow* pin = c.make(*this);
        ASSERT_NE(pin, nullptr);
        // The text page is the one kind here without a pixmap; the other three must have one.
        EXPECT_EQ(pin->context().content->pixmap().isNull(), !c.full_size_picture);

        // Asked for on every kind, though an animation has to ignore the request. It is hidden
        // again afterwards so that the later steps start alike.
        pin->parts().toolbar->show_toolbar();
        EXPECT_EQ(pin->parts().toolbar->toolbar_visible(), c.toolbar);
        pin->parts().toolbar->hide_toolbar();

        // A known text is put up first. When a kind has no text selection the indicator must not
        // announce one, and the prefix check tells the two cases apart.
        pin->context().show_indicator(QStringLiteral("before"));
        pin->parts().recognition->toggle_selection();
        EXPECT_EQ(pin->context().indicator->text().startsWith(QLatin1String("Text selection")), c.text_switch)
            << pin->context().indicator->text().toStdString();

        // Image is the expected kind for both the first and the last case, so data left from an
        // earlier round must not count as this round's copy.
        QGuiApplication::clipboard()->clear();
        pin->parts().output->copy_content();
        EXPECT_TRUE(copied_as(c.copied));

        // Closing does not destroy the window at once. The guard proves that it is still alive, so
        // the checks below read a valid object and show that closing itself drops the picture and
        // the selection, before any destructor does.
        QPointer<PinWindow> closing(pin);
        pin->close_pin();
        ASSERT_TRUE(closing);
        EXPECT_TRUE(pin->context().content->pixmap().isNull()) << "a closed pin keeps no picture";
        EXPECT_EQ(pin->context().content->file_selection(), nullptr);
        ASSERT_TRUE(wait_until([&] { return closing.isNull(); }));
    }
}

} // namespace
} // namespace velqa::test
