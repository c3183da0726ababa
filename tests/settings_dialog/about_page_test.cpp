// The About page's update check against a scripted stand-in for the update helper: the button's
// two states, the up-to-date message, the link dialog for a release that cannot be installed from
// here, and failures that show a fixed text and log the reason. With the helper there, the Other
// page offers automatic updates too.
#include "settings_dialog/pages/settings_pages.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/question_answerer.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"

#include "ui/kit/labels.h"
#include "ui/kit/setting_card_group.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

constexpr int kAbout = 8;

QByteArray answer_line(const char* event, const char* tag, const char* asset, const char* notes)
{
    return QByteArray("printf '%s\\n' '{\"protocol\":1,\"event\":\"") + event +
           "\",\"transaction\":\"t\",\"data\":{\"tag_name\":\"" + tag + "\",\"title\":\"T\",\"notes\":\"" + notes +
           "\",\"url\":\"https://example.test/r\",\"asset_name\":\"" + asset +
           "\",\"arch\":\"x64\",\"artifact\":{}}}'\n";
}

class AboutPage : public ::testing::Test, public DialogFixture {
  protected:
    AboutPage() { install_settings_pages(); }
    QPushButton* check_button()
    {
        SettingsDialog& d = dialog ? *dialog : make_dialog();
        d.build_page(kAbout);
        return d.pages->widget(kAbout)->findChild<QPushButton*>(QStringLiteral("checkUpdateButton"));
    }
    // Clicks the button and answers the message that ends the check.
    Question check(QPushButton* button)
    {
        QuestionAnswerer answer(QStringLiteral("OK"));
        button->click();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->text(), "Checking...");
        // A second click while the check runs changes nothing.
        button->click();
        EXPECT_TRUE(wait_until([&] { return answer.answered(); }));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text(), "Check for Updates");
        return answer.seen;
    }

    Sandbox sandbox;
};

TEST_F(AboutPage, UpToDateSaysSo)
{
    ScriptedHelper helper(answer_line("up_to_date", "v2.2.5", "", ""));
    QPushButton* button = check_button();
    ASSERT_NE(button, nullptr);
    const Question seen = check(button);
    EXPECT_EQ(seen.title, "Update Check");
    EXPECT_EQ(seen.text, "You're using the latest version (2.2.5).");
}

TEST_F(AboutPage, AReleaseNotNewerByTheHelpersWordIsTheLatest)
{
    ScriptedHelper helper(answer_line("up_to_date", "v9.0.0", "velqa.zip", ""));
    const Question seen = check(check_button());
    EXPECT_EQ(seen.text, "You're using the latest version (2.2.5).");
}

TEST_F(AboutPage, ANewerReleaseWithoutAPackageOpensTheLinkDialog)
{
    ScriptedHelper helper(answer_line("available", "v2.3.0", "", ""));
    const Question seen = check(check_button());
    EXPECT_EQ(seen.title, "Update Available");
}

TEST_F(AboutPage, AFailingCheckShowsAFixedTextAndKeepsTheReasonOutOfIt)
{
    const LogCapture log;
    ScriptedHelper helper(
        "printf '%s\\n' '{\"protocol\":1,\"event\":\"error\",\"transaction\":\"t\",\"data\":{\"code\":\"network\","
        "\"message\":\"secret-reason\"}}'\n");
    const Question seen = check(check_button());
    EXPECT_EQ(seen.title, "Update Check Failed");
    EXPECT_EQ(seen.text, "Unable to check for updates. Please check your network connection and try again.");
    EXPECT_FALSE(seen.text.contains("secret-reason"));
    EXPECT_TRUE(wait_until([&] { return log.text().contains("secret-reason"); }));
}

TEST_F(AboutPage, TheOtherPageOffersAutomaticUpdatesWhereTheHelperIsThere)
{
    constexpr int kOther = 6;
    for (const bool stored_on : {false, true}) {
        SCOPED_TRACE(stored_on);
        store->setValue(QStringLiteral("app/auto_update"), stored_on);
        dialog.reset();
        SettingsDialog& d = make_dialog();
        d.build_page(kOther);
        QStringList titles;
        for (SettingCardGroup* group : d.pages->widget(kOther)->findChildren<SettingCardGroup*>())
            titles << group->title_label->text();
        EXPECT_EQ(titles, (QStringList{"Startup", "Updates", "Backup"}));
        auto* toggle = qobject_cast<QWidget*>(d.named_control(QStringLiteral("auto_update_toggle")));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(SettingsDialog::toggle_state(toggle), stored_on);
        SettingsDialog::set_toggle_checked(toggle, !stored_on);
        d.flush_pending_save();
        EXPECT_EQ(stored(QStringLiteral("app/auto_update")).toBool(), !stored_on);
    }
}

} // namespace
} // namespace velqa::test
