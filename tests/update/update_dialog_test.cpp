// The update dialog: what it shows of a release, and which ways of closing it ask to cancel,
// which are refused while installing, and how its modality follows the installation.
#include "tests/support/print_qstring.h"
#include "tests/support/wait_until.h"
#include "ui/kit/buttons.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"
#include "update/update_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// The tag is fixed and only the notes vary, so tests can spell out the full expected text.
ReleaseInfo release(const QString& notes)
{
    ReleaseInfo info;
    info.tag_name = "v2.3.0";
    info.notes = notes;
    return info;
}

// The name goes into SCOPED_TRACE, so a failure inside a loop tells which way of closing caused
// it.
struct CloseWay {
    const char* name;
    std::function<void(UpdateDialog&)> close;
};

// Each entry acts as the user would, by key or button, instead of calling close(). An entry added
// here runs through both looping tests below.
const CloseWay kCloseWays[] = {
    {"Escape", [](UpdateDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    {"title bar close", [](UpdateDialog& d) { d.title_bar->close_button->click(); }},
    {"Cancel", [](UpdateDialog& d) { d.cancel_button->click(); }},
};

TEST(UpdateDialogLook, ShowsTheReleaseAtItsScaledSize)
{
    UpdateDialog with_notes(release("Faster captures."));
    EXPECT_EQ(with_notes.windowTitle(), "Update Available");
    EXPECT_EQ(with_notes.notes_view->toPlainText(), "v2.3.0\n\nFaster captures.");
    EXPECT_TRUE(with_notes.notes_view->isReadOnly());
    EXPECT_EQ(with_notes.size(), QSize(dialog_px(660), dialog_px(480)));
    EXPECT_EQ(with_notes.status_label->text(), "The application will restart after the download finishes.");
    EXPECT_EQ(with_notes.progress_bar->maximum(), 100);
    EXPECT_EQ(with_notes.update_button->text(), "Update and Restart");
    EXPECT_EQ(with_notes.cancel_button->text(), "Cancel");
    // Null notes must give the placeholder text after the tag, not an empty body.
    UpdateDialog empty(release({}));
    EXPECT_EQ(empty.notes_view->toPlainText(), "v2.3.0\n\nNo release notes provided.");
}

TEST(UpdateDialogClosing, AsksToCancelOnceWhileDownloading)
{
    for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        UpdateDialog dialog(release("n"));
        // A spy records only what is emitted after it is constructed, so both come before the
        // click.
        QSignalSpy cancelled(&dialog, &UpdateDialog::cancel_requested);
        QSignalSpy requested(&dialog, &UpdateDialog::update_requested);
        dialog.show();
        dialog.update_button->click();
        EXPECT_EQ(requested.size(), 1);
        // Only the spy listens to the request, so the test itself puts the dialog into the busy
        // state.
        dialog.set_busy(true);
        EXPECT_FALSE(dialog.update_button->isEnabled());
        EXPECT_TRUE(dialog.cancel_button->isEnabled());
        way.close(dialog);
        EXPECT_TRUE(wait_until([&] { return !dialog.isVisible(); }));
        // Exactly one: a close that announced the cancellation from two handlers would count 2
        // here.
        EXPECT_EQ(cancelled.size(), 1);
    }
}

TEST(UpdateDialogClosing, RefusesEveryCloseWhileInstalling)
{
    for (const CloseWay& way : kCloseWays) {
        SCOPED_TRACE(way.name);
        UpdateDialog dialog(release("n"));
        QSignalSpy cancelled(&dialog, &UpdateDialog::cancel_requested);
        dialog.show();
        // Set before set_busy(): the same call leaves Cancel enabled in the download test, and
        // this flag makes the difference.
        dialog.installing = true;
        dialog.set_busy(true);
        // Qt applies a new modality to a visible window only after it is hidden and shown again,
        // so wait for it to be visible.
        ASSERT_TRUE(wait_until([&] { return dialog.isVisible(); }));
        EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(dialog.update_button->isEnabled());
        EXPECT_FALSE(dialog.cancel_button->isEnabled());
        way.close(dialog);
        // Cancel is disabled here and its click() does nothing, so a direct close() tests the
        // refusal for that entry too.
        dialog.close();
        // Lets queued events run first, so a delayed close would still be caught.
        QApplication::processEvents();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(cancelled.size(), 0);
        // A failure clears installing: the dialog is ordinary again.
        dialog.installing = false;
        dialog.set_busy(false);
        EXPECT_EQ(dialog.windowModality(), Qt::NonModal);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.update_button->isEnabled() && dialog.cancel_button->isEnabled());
        // Back to the state that refuses closing, to show that finish() gets through it without a
        // cancel request.
        dialog.installing = true;
        dialog.set_busy(true);
        dialog.finish();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(cancelled.size(), 0);
    }
}

TEST(UpdateDialogClosing, AHiddenDialogChangesModalityWithoutShowing)
{
    // Never shown, so applying the modality must not bring up a window as a side effect.
    UpdateDialog dialog(release("n"));
    dialog.installing = true;
    dialog.set_busy(true);
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace velqa::test
