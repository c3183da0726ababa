// The hotkey page against the X11 hotkey service on the test desktop: a chord typed into a slot
// and saved is stored in the form the service grabs, so the chord pressed by XTest runs the
// function, and a slot left empty grabs nothing; Escape in an in-app key field ends its recording
// and keeps its key.
#include "settings_dialog/inapp_key_editors.h"
#include "settings_dialog/pages/settings_pages.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/question_answerer.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include "input/editors/hotkey_editor.h"
#include "input/shortcut_manager.h"
#include "platform/global_hotkeys.h"

#include "tests/support/print_qstring.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace velqa::test {
namespace {

constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kAltL = 0xffe9;

InputHubAccess without_input_hub()
{
    return InputHubAccess{[] { return nullptr; }, [] { return nullptr; }};
}

class HotkeyPageDesktop : public ::testing::Test, public DialogFixture {
  protected:
    HotkeyPageDesktop() { install_settings_pages(); }

    void press_ctrl_alt(std::uint32_t key)
    {
        driver.key(kControlL, true);
        driver.key(kAltL, true);
        driver.tap(key);
        driver.key(kAltL, false);
        driver.key(kControlL, false);
        driver.sync();
    }

    X11Driver driver;
};

TEST_F(HotkeyPageDesktop, AChordSavedInASlotRunsItsFunctionWhenPressed)
{
    ASSERT_TRUE(driver.ok());
    SettingsDialog& d = make_dialog();
    d.show();
    ASSERT_TRUE(wait_until([&] { return d.isVisible(); }));
    auto* slot = qobject_cast<HotkeyEdit*>(d.page_context()->named_control(QStringLiteral("hotkey_input")));
    ASSERT_NE(slot, nullptr);
    slot->setText(QStringLiteral("ctrl+alt+a"));
    d.flush_pending_save();
    dialog.reset();

    const QStringList saved = settings->global_hotkeys(QStringLiteral("screenshot"));
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.first(), QStringLiteral("ctrl+alt+a"));

    // What the program does with the saved slots: every non-empty one is grabbed for its function.
    ShortcutManager manager(platform::make_global_hotkeys(), without_input_hub());
    int screenshots = 0;
    int barrier = 0;
    for (const QString& binding : saved) {
        if (!binding.isEmpty()) {
            EXPECT_TRUE(manager.register_hotkey(binding, [&screenshots] { ++screenshots; })) << binding.toStdString();
        }
    }
    ASSERT_TRUE(manager.register_hotkey(QStringLiteral("ctrl+alt+b"), [&barrier] { ++barrier; }));
    press_ctrl_alt('a');
    ASSERT_TRUE(wait_until([&] { return screenshots == 1; }));
    // A chord nobody saved runs nothing: had it been grabbed, its press would come before the barrier's.
    press_ctrl_alt('z');
    press_ctrl_alt('b');
    ASSERT_TRUE(wait_until([&] { return barrier == 1; }));
    EXPECT_EQ(screenshots, 1);
}

// Escape pressed in the In-App key field of the thumbnail ends its recording: the key it had
// stays, and the next key pressed binds nothing.
TEST_F(HotkeyPageDesktop, EscapeInAnInAppKeyFieldKeepsItsKey)
{
    ASSERT_TRUE(driver.ok());
    settings->set_value(QStringLiteral("inapp_thumbnail"), QStringLiteral("enter"));
    SettingsDialog& d = make_dialog();
    d.show();
    d.activateWindow();
    ASSERT_TRUE(wait_until([&] { return d.isVisible() && d.isActiveWindow(); }));
    QLineEdit* field = inapp_editor(d.page_context(), QStringLiteral("inapp_thumbnail"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("enter"));
    field->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(wait_until([&] { return field->hasFocus(); }));

    // Every press of X the application delivers, to whichever widget.
    struct XPresses : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_X)
                ++count;
            return false;
        }
    } x_presses;
    qApp->installEventFilter(&x_presses);
    driver.tap(0xff1b); // Escape
    driver.sync();
    EXPECT_TRUE(wait_until([&] { return !field->hasFocus(); })) << "the recording ended";
    driver.tap('x');
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return x_presses.count > 0; }));
    EXPECT_EQ(field->text(), QStringLiteral("enter"));
    EXPECT_TRUE(d.isVisible()) << "Escape in the field leaves the window open";
    d.flush_pending_save();
    EXPECT_EQ(settings->inapp_shortcut(QStringLiteral("inapp_thumbnail")), QStringLiteral("enter"));
}

// Ctrl+C pressed in Save to File while Copy to Clipboard holds it, and No to the question: the field
// and the settings go back to Save to File's own key, even when the dialog's save ran while the
// question waited and stored the duplicate.
TEST_F(HotkeyPageDesktop, NoToAnInAppConflictPutsTheStoredKeyBack)
{
    ASSERT_TRUE(driver.ok());
    SettingsDialog& d = make_dialog();
    d.show();
    d.activateWindow();
    ASSERT_TRUE(wait_until([&] { return d.isVisible() && d.isActiveWindow(); }));
    QLineEdit* save = inapp_editor(d.page_context(), QStringLiteral("inapp_save"));
    ASSERT_NE(save, nullptr);
    ASSERT_EQ(save->text(), QStringLiteral("ctrl+s"));
    ASSERT_EQ(settings->inapp_shortcut(QStringLiteral("inapp_confirm")), QStringLiteral("ctrl+c"));
    save->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(wait_until([&] { return save->hasFocus(); }));

    bool saved_while_asking = false;
    QuestionAnswerer answerer(QStringLiteral("No"));
    // The dialog's debounced save running while the question is open, as it does when the
    // user takes longer than its delay to answer.
    QTimer during;
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (!saved_while_asking && QApplication::activeModalWidget()) {
            saved_while_asking = true;
            d.flush_pending_save();
        }
    });
    during.start(1);
    driver.chord({kControlL}, 'c');
    ASSERT_TRUE(wait_until([&] { return answerer.answered(); }));
    EXPECT_EQ(answerer.seen.title, QStringLiteral("Shortcut Conflict"));
    EXPECT_TRUE(saved_while_asking);
    EXPECT_EQ(save->text(), QStringLiteral("ctrl+s"));
    d.flush_pending_save();
    EXPECT_EQ(settings->inapp_shortcut(QStringLiteral("inapp_save")), QStringLiteral("ctrl+s"));
    EXPECT_EQ(settings->inapp_shortcut(QStringLiteral("inapp_confirm")), QStringLiteral("ctrl+c"));
    EXPECT_EQ(inapp_editor(d.page_context(), QStringLiteral("inapp_confirm"))->text(), QStringLiteral("ctrl+c"));
}

} // namespace
} // namespace velqa::test
