// The About page's update check against a scripted stand-in for the update helper: the button's
// two states, the up-to-date message, the link dialog for a release that cannot be installed from
// here, and failures that show a fixed text and log the reason. With the helper there, the Other
// page offers automatic updates too, and an import does not turn them back on without a word.
#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/search/search_index.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/settings_dialog/question_answerer.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"

#include "ui/kit/labels.h"
#include "ui/kit/setting_card_group.h"
#include "ui/kit/standard_dialog.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>

#include "tests/support/print_qstring.h"

#include <gtest/gtest.h>

#include <algorithm>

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
        return page_stack(d)->widget(kAbout)->findChild<QPushButton*>(QStringLiteral("checkUpdateButton"));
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

// Where the README sends the user: the search finds the button, which stands on the page without
// a card of its own.
TEST_F(AboutPage, TheSearchFindsTheUpdateCheck)
{
    ScriptedHelper helper(answer_line("up_to_date", "v2.2.5", "", ""));
    QPushButton* button = check_button();
    ASSERT_NE(button, nullptr);
    const std::vector<SettingsSearchEntry> entries = dialog->search_entries();
    const auto found = std::find_if(entries.begin(), entries.end(), [](const SettingsSearchEntry& entry) {
        return entry.title == QStringLiteral("Check for Updates");
    });
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(found->target.data(), button);
    EXPECT_EQ(found->page_index, kAbout);
    const std::vector<SettingsSearchEntry> ranked = rank_search_entries(entries, QStringLiteral("check for updates"));
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked.front().target.data(), button);
}

// With a link handler that finds no browser (a stand-in for xdg-open first on PATH), Source Code
// and Feedback, and the star link, say that the link could not be opened and give the address, in
// one box.
TEST_F(AboutPage, ALinkNothingOpensIsSaidWithTheAddress)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    QFile handler(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(handler.open(QIODevice::WriteOnly));
    handler.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
    handler.close();
    handler.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()));
    struct RestorePath {
        QByteArray path;
        ~RestorePath() { qputenv("PATH", path); }
    } restore{path};

    SettingsDialog& d = make_dialog();
    d.build_page(kAbout);
    QWidget* page = page_stack(d)->widget(kAbout);
    const auto boxes = [] {
        QList<StandardDialog*> found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<StandardDialog*>(top);
                box && box->isVisible() && box->windowTitle() == QLatin1String("Could not open the link"))
                found << box;
        return found;
    };
    page->findChild<QPushButton*>(QStringLiteral("aboutSourceButton"))->click();
    ASSERT_TRUE(wait_until([&] { return boxes().size() == 1; }));
    EXPECT_TRUE(boxes()[0]->text_label->text().contains(QStringLiteral("https://github.com/velqa/velqa")));
    EXPECT_TRUE(boxes()[0]->text_label->text().contains(QStringLiteral("a tool it needs was not found")))
        << boxes()[0]->text_label->text().toStdString();
    page->findChild<QPushButton*>(QStringLiteral("aboutFeedbackButton"))->click();
    ASSERT_TRUE(wait_until(
        [&] { return boxes().size() == 1 && boxes()[0]->text_label->text().endsWith(QStringLiteral("/issues")); }));
    // The star link under the buttons goes the same way.
    page->findChild<QPushButton*>(QStringLiteral("aboutRepositoryLink"))->click();
    ASSERT_TRUE(wait_until([&] {
        return boxes().size() == 1 && boxes()[0]->text_label->text().endsWith(QStringLiteral("github.com/velqa/velqa"));
    }));
    for (StandardDialog* box : boxes())
        box->close();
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
        for (SettingCardGroup* group : page_stack(d)->widget(kOther)->findChildren<SettingCardGroup*>())
            titles << group->title_label->text();
        EXPECT_EQ(titles, (QStringList{"Startup", "Updates", "Backup"}));
        auto* toggle = qobject_cast<QWidget*>(d.page_context()->named_control(QStringLiteral("auto_update_toggle")));
        ASSERT_NE(toggle, nullptr);
        EXPECT_EQ(SettingsDialog::toggle_state(toggle), stored_on);
        SettingsDialog::set_toggle_checked(toggle, !stored_on);
        d.flush_pending_save();
        EXPECT_EQ(stored(QStringLiteral("app/auto_update")).toBool(), !stored_on);
    }
}

// A file lacking a setting puts it back to its default. The user is told which settings that
// changes before anything is saved: a switch turned off stays off unless the user agrees.
TEST_F(AboutPage, AnImportSaysWhichSettingsReturnToTheirDefaultsAndWaitsForTheAnswer)
{
    // This computer's folders stored, as a used settings file holds them: their computed defaults
    // moved with the sandbox made after the store.
    settings->set_value(QStringLiteral("log_dir"), settings->log_dir());
    settings->set_value(QStringLiteral("screenshot_save_path"), settings->screenshot_save_path());
    settings->set_value(QStringLiteral("auto_update"), false);
    settings->set_log_level(QStringLiteral("INFO"));
    constexpr int kOther = 6;
    make_dialog().build_page(kOther);
    QFile file(dir.filePath("partial.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"format":"velqa-settings","version":1,"settings":{"app/log_level":"DEBUG",)"
               R"("clipboard/history_limit":300}})");
    file.close();
    {
        QuestionAnswerer answer(QStringLiteral("Cancel"));
        EXPECT_FALSE(import_settings_from(dialog->page_context(), file.fileName()));
        EXPECT_EQ(answer.seen.title, "Import Settings");
        const QStringList lines = answer.seen.text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << answer.seen.text.toStdString();
        EXPECT_EQ(lines[0], "This file does not hold a usable value for the settings below. Importing it returns them "
                            "to their defaults:");
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\u2022 Automatic Updates"))) << lines[1].toStdString();
    }
    EXPECT_FALSE(SettingsDialog::toggle_state(
        qobject_cast<QWidget*>(dialog->page_context()->named_control(QStringLiteral("auto_update_toggle")))));
    dialog->flush_pending_save();
    EXPECT_FALSE(settings->auto_update());
    EXPECT_EQ(settings->log_level(), QStringLiteral("INFO"));
    EXPECT_EQ(settings->clipboard_history_limit(), 1000);

    {
        QuestionAnswerer answer(QStringList{QStringLiteral("Import"), QStringLiteral("OK")});
        EXPECT_TRUE(import_settings_from(dialog->page_context(), file.fileName()));
        EXPECT_EQ(answer.seen.text, "Settings imported.");
    }
    EXPECT_TRUE(settings->auto_update()) << "back to its default, as the user agreed";
    EXPECT_EQ(settings->log_level(), QStringLiteral("DEBUG"));
    EXPECT_EQ(settings->clipboard_history_limit(), 300);
}

} // namespace
} // namespace velqa::test
