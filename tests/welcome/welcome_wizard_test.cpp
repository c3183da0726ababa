// The wizard frame: its size, the step indicator and buttons on each page, the one finish step
// of Skip, Finish and the close button, Escape saving nothing, a failing page, the theme and
// the interface language switched from the first page.
#include "tests/welcome/wizard_fixture.h"

#include "core/global_constants.h"
#include "input/editors/mouse_binding_editor.h"
#include "tests/support/log_capture.h"
#include "tests/support/painted.h"
#include "tests/support/wait_until.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"
#include "welcome/hotkey_page.h"
#include "welcome/mouse_shortcut_page.h"
#include "welcome/step_item.h"
#include "welcome/welcome_page.h"
#include "welcome/welcome_wizard.h"
#include "welcome/wizard_theme.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace velqa::test {
namespace {

// A hotkey page whose save fails; without its own meta-object it reports the page's class name.
class FailingHotkeyPage : public HotkeyPage {
  public:
    using HotkeyPage::HotkeyPage;
    void save() override { throw std::runtime_error("store refused"); }
};

class Wizard : public WizardFixture {
  protected:
    // Runs look on a shown wizard in each of the languages at 100 % and at 150 %; the scale is
    // back at 100 % afterwards.
    template <typename Look> void in_languages_and_scales(std::initializer_list<const char*> languages, Look look)
    {
        for (const int percent : {100, 150}) {
            for (const char* language : languages) {
                SCOPED_TRACE(std::to_string(percent) + " % " + language);
                DialogScaleManager::instance()->set_percent(percent);
                // The wizard starts in the stored language.
                settings->set_value(QStringLiteral("language"), QString::fromLatin1(language));
                WelcomeWizard wizard(*settings);
                ASSERT_EQ(current_language_code(), QString::fromLatin1(language));
                wizard.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
                look(wizard);
            }
        }
        DialogScaleManager::instance()->set_percent(100);
    }
};

TEST_F(Wizard, TheFrameHasItsFixedSizeAndTheButtonsOfEachEnd)
{
    const std::pair<int, QSize> sizes[] = {{150, QSize(1560, 930)}, {100, QSize(1040, 620)}};
    for (const auto& [percent, size] : sizes) {
        SCOPED_TRACE(percent);
        DialogScaleManager::instance()->set_percent(percent);
        WelcomeWizard scaled(*settings);
        EXPECT_EQ(scaled.minimumSize(), size);
        EXPECT_EQ(scaled.maximumSize(), size);
    }
    WelcomeWizard wizard(*settings);
    wizard.show();
    EXPECT_EQ(wizard.step_label->text(), QStringLiteral("1 / 5"));
    EXPECT_FALSE(wizard.back_button->isVisible());
    EXPECT_TRUE(wizard.skip_button->isVisible());
    EXPECT_EQ(wizard.skip_button->text(), QStringLiteral("跳过"));
    EXPECT_EQ(wizard.next_button->text(), QStringLiteral("下一步"));

    wizard.steps[4]->setFocus();
    QTest::keyClick(wizard.steps[4], Qt::Key_Space);
    EXPECT_EQ(wizard.current_index, 4);
    EXPECT_EQ(wizard.page_stack->currentIndex(), 4);
    EXPECT_EQ(wizard.illustration_stack->currentIndex(), 4);
    EXPECT_EQ(wizard.step_label->text(), QStringLiteral("5 / 5"));
    EXPECT_TRUE(wizard.back_button->isVisible());
    EXPECT_EQ(wizard.back_button->text(), QStringLiteral("上一步"));
    EXPECT_FALSE(wizard.skip_button->isVisible());
    EXPECT_EQ(wizard.next_button->text(), QStringLiteral("完成"));
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(wizard.steps[k]->done) << k;
        EXPECT_EQ(wizard.steps[k]->fill_color(), WizardTheme::current().accent) << k;
    }
    EXPECT_TRUE(wizard.steps[4]->current);
    wizard.steps[1]->hovered = true;
    EXPECT_EQ(wizard.steps[1]->fill_color(), WizardTheme::current().accent_alt);
    wizard.steps[4]->hovered = true;
    EXPECT_EQ(wizard.steps[4]->fill_color(), WizardTheme::current().accent);
    wizard.back_button->click();
    EXPECT_EQ(wizard.current_index, 3);
}

// Whether every choice of a gesture box reads whole in its list, which may be wider than the box.
bool list_shows_every_choice(ComboBox* box)
{
    box->showPopup();
    const bool shown = wait_until([box] { return box->view()->isVisible(); });
    const bool whole = shown && box->view()->sizeHintForColumn(0) <= box->view()->viewport()->width();
    box->hidePopup();
    return whole;
}

// Each page in each language and scale: no wrapped text is squeezed below the height its lines
// need, and every choice of a combo box fits it whole (the mouse page's narrow modifier boxes).
// The mouse page's gesture boxes are as narrow as its two columns make them: there the choice
// shown fits the box, and a longer one reads whole in the box's list.
TEST_F(Wizard, EveryPageShowsItsTextsWholeInEveryLanguageAndScale)
{
    in_languages_and_scales({"en", "ja", "zh", "ko", "zh_TW"}, [](WelcomeWizard& wizard) {
        for (int page = 0; page < 5; ++page) {
            wizard.steps[page]->clicked(page);
            QApplication::processEvents();
            for (QLabel* label : wizard.pages[page]->findChildren<QLabel*>()) {
                if (!label->isVisibleTo(&wizard) || !label->wordWrap() || label->text().isEmpty())
                    continue;
                SCOPED_TRACE(label->text().toStdString());
                EXPECT_GE(label->height(), label->heightForWidth(label->width()));
            }
            for (ComboBox* combo : wizard.pages[page]->findChildren<ComboBox*>()) {
                if (!combo->isVisibleTo(&wizard))
                    continue;
                const int room = combo->text_rect().width();
                const auto* editor = qobject_cast<const MouseBindingEditor*>(combo->parentWidget());
                const bool gesture = editor && combo == editor->action_combo;
                bool list_checked = false;
                for (int item = 0; item < combo->count(); ++item) {
                    SCOPED_TRACE(combo->itemText(item).toStdString());
                    const int width = combo->fontMetrics().horizontalAdvance(combo->itemText(item));
                    if (!gesture || item == combo->currentIndex()) {
                        EXPECT_LE(width, room);
                    } else if (width > room && !list_checked) {
                        EXPECT_TRUE(list_shows_every_choice(combo));
                        list_checked = true;
                    }
                }
            }
        }
    });
}

// The mouse page's two columns of gesture boxes and the hint under them stay inside the page's
// column: nothing is cut at its right edge, the two columns keep apart, and in each editor the
// modifier box, the "+" and the gesture box stand side by side.
TEST_F(Wizard, TheMousePageKeepsItsBoxesAndHintInsideItsColumn)
{
    in_languages_and_scales({"en", "ja"}, [](WelcomeWizard& wizard) {
        wizard.steps[2]->clicked(2);
        BasePage* page = wizard.pages[2];
        const QWidget* column = page->content_scroll->viewport();
        const auto across = [column](const QWidget* widget) {
            const int left = widget->mapTo(column, QPoint(0, 0)).x();
            return std::pair{left, left + widget->width()};
        };
        const QList<MouseBindingEditor*> editors = page->findChildren<MouseBindingEditor*>();
        ASSERT_EQ(editors.size(), 8);
        // The boxes learn their font once polished, and the rows lay out again over a few
        // turns of the loop: the page is looked at once it has painted with no layout queued.
        ASSERT_TRUE(velqa::test::wait_painted(page));
        for (int i = 0; i < editors.size(); ++i) {
            const MouseBindingEditor* editor = editors[i];
            SCOPED_TRACE(editor->objectName().toStdString());
            const auto [left, right] = across(editor);
            EXPECT_GE(left, 0);
            EXPECT_LE(right, column->width()) << "wider than the page's column";
            if (i % 2 == 1) {
                EXPECT_LT(across(editors[i - 1]).second, left) << "the two columns overlap";
            }
            const QWidget* plus = editor->layout()->itemAt(1)->widget();
            EXPECT_LE(editor->modifier_combo->geometry().right(), plus->geometry().left());
            EXPECT_LE(plus->geometry().right(), editor->action_combo->geometry().left());
            EXPECT_LE(editor->action_combo->geometry().right(), editor->width() - 1);
            const QString shown = editor->action_combo->currentText();
            EXPECT_LE(editor->action_combo->fontMetrics().horizontalAdvance(shown),
                      editor->action_combo->text_rect().width())
                << shown.toStdString();
        }
        const auto* hint = page->findChild<QLabel*>(QStringLiteral("WizardMouseHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_LE(across(hint).second, column->width()) << "the hint is wider than the column";
        EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    });
}

TEST_F(Wizard, SkipAppliesEveryPageOnceAndMarksTheFirstRun)
{
    WelcomeWizard wizard(*settings);
    wizard.show();
    wizard.skip_button->click();
    EXPECT_TRUE(wizard.finished);
    EXPECT_EQ(stored("app/has_run_before").toBool(), true);
    EXPECT_EQ(stored("app/welcome_wizard_done").toString(), QStringLiteral("1"));
    EXPECT_EQ(stored("app/quick_capture_pin").toString(), QStringLiteral("win+dragleft"));
    settings->set_value(QStringLiteral("welcome_wizard_done"), QString());
    wizard.close();
    EXPECT_TRUE(stored("app/welcome_wizard_done").toString().isEmpty()) << "closing after Skip saves nothing again";
}

// Escape saves no page; the language and the theme of the first page were stored as they were
// chosen, and they stay.
TEST_F(Wizard, EscapeLeavesWithoutSavingAndKeepsTheFirstPagesChoices)
{
    WelcomeWizard wizard(*settings);
    wizard.show();
    ASSERT_TRUE(wait_until([&] { return wizard.isVisible(); }));
    auto* first = qobject_cast<WelcomePage*>(wizard.pages[0]);
    ASSERT_NE(first, nullptr);
    first->theme_combo->setCurrentIndex(first->theme_combo->findData(QStringLiteral("dark")));
    first->language_combo->setCurrentIndex(first->language_combo->findData(QStringLiteral("en")));
    auto* mouse = qobject_cast<MouseShortcutPage*>(wizard.pages[2]);
    ASSERT_NE(mouse, nullptr);
    mouse->entries.first().second->set_binding(QStringLiteral("ctrl+dragright"));
    QTest::keyClick(&wizard, Qt::Key_Escape);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_FALSE(wizard.finished);
    EXPECT_EQ(stored("app/has_run_before").toBool(), false);
    EXPECT_FALSE(stored("app/quick_capture_pin").isValid());
    EXPECT_FALSE(stored("app/quick_capture_copy").isValid());
    EXPECT_EQ(stored("app/ui_theme_mode").toString(), QStringLiteral("dark"));
    EXPECT_EQ(stored("app/language").toString(), QStringLiteral("en"));
}

TEST_F(Wizard, TheCloseButtonSavesLikeSkip)
{
    WelcomeWizard wizard(*settings);
    wizard.show();
    wizard.close();
    EXPECT_EQ(stored("app/has_run_before").toBool(), true);
}

// A program that ends while the wizard is open (a newer start took over, the session ended) has
// not been told by the user to finish: nothing is saved, so the wizard comes again next time.
TEST_F(Wizard, TheProgramsEndClosesItWithoutSaving)
{
    WelcomeWizard wizard(*settings);
    wizard.show();
    bool bound_reached = false;
    QTimer bound; // stops the loop whichever way the quit goes
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&bound_reached] {
        bound_reached = true;
        QCoreApplication::exit(1);
    });
    bound.start(10000);
    // A quit is heard only while the application's own loop runs, as in the program.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
    EXPECT_FALSE(bound_reached) << "the wizard kept the quit from going through";
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_FALSE(wizard.finished);
    EXPECT_EQ(stored("app/has_run_before").toBool(), false);
    EXPECT_FALSE(stored("app/quick_capture_pin").isValid());
}

TEST_F(Wizard, AFailingPageIsLoggedOnceAndTheRestStillSaves)
{
    LogCapture log;
    WelcomeWizard wizard(*settings);
    auto* failing = new FailingHotkeyPage(*settings, &wizard);
    wizard.pages[1] = failing;
    wizard.finish();
    EXPECT_EQ(log.text().count(QStringLiteral("WelcomeWizard save velqa::HotkeyPage")), 1) << log.text().toStdString();
    EXPECT_EQ(stored("app/has_run_before").toBool(), true);
    EXPECT_EQ(stored("app/quick_capture_pin").toString(), QStringLiteral("win+dragleft"));
    EXPECT_EQ(stored("app/welcome_wizard_done").toString(), QStringLiteral("1"));
}

TEST_F(Wizard, HintsNameTheSettingsPagesAsTheSettingsWindowCallsThemInEveryLanguage)
{
    WelcomeWizard wizard(*settings);
    for (const QString& code : supported_languages().keys()) {
        SCOPED_TRACE(code.toStdString());
        ASSERT_TRUE(set_language(code));
        wizard.retranslate();
        const auto* hotkeys = wizard.findChild<QLabel*>(QStringLiteral("WizardHotkeyHint"));
        const auto* mouse = wizard.findChild<QLabel*>(QStringLiteral("WizardMouseHint"));
        ASSERT_TRUE(hotkeys && mouse);
        // As read: the word joiners that keep Japanese and Korean words whole draw nothing.
        const QString joiner(QChar(0x2060));
        const QString hotkeys_read = QString(hotkeys->text()).remove(joiner);
        const QString mouse_read = QString(mouse->text()).remove(joiner);
        EXPECT_TRUE(hotkeys_read.contains(tr("Shortcuts", "SettingsDialog"))) << hotkeys_read.toStdString();
        EXPECT_TRUE(mouse_read.contains(tr("Mouse Shortcuts", "SettingsDialog"))) << mouse_read.toStdString();
    }
    set_language(QStringLiteral("zh"));
}

TEST_F(Wizard, PagesOutliveTheirIllustrationsSafely)
{
    // The wizard's left column, holding the illustrations, dies before the pages: a focus change
    // while it tears down re-syncs the hotkey page, which must then find no illustration.
    WelcomeWizard wizard(*settings);
    BasePage* hotkeys = wizard.pages[1];
    delete wizard.illustration_stack;
    wizard.illustration_stack = nullptr;
    EXPECT_EQ(hotkeys->illustration, nullptr);
    hotkeys->retranslate();
    EXPECT_EQ(hotkeys->title_label->text(), QStringLiteral("快捷键"));
}

TEST_F(Wizard, TheFirstPageSwitchesLanguageAndThemeAtOnce)
{
    WelcomeWizard wizard(*settings);
    auto* first = qobject_cast<WelcomePage*>(wizard.pages[0]);
    ASSERT_NE(first, nullptr);
    const int dark = first->theme_combo->findData(QStringLiteral("dark"));
    first->theme_combo->setCurrentIndex(dark);
    EXPECT_EQ(stored("app/ui_theme_mode").toString(), QStringLiteral("dark"));
    EXPECT_TRUE(wizard.surface->styleSheet().contains(QStringLiteral("#282828")));
    EXPECT_TRUE(first->styleSheet().contains(QStringLiteral("#282828")));

    const QString skip_before = wizard.skip_button->text();
    QStringList titles_before;
    for (BasePage* page : wizard.pages)
        titles_before << page->title_label->text();
    first->language_combo->setCurrentIndex(first->language_combo->findData(QStringLiteral("ja")));
    EXPECT_EQ(stored("app/language").toString(), QStringLiteral("ja"));
    EXPECT_NE(wizard.skip_button->text(), skip_before) << "the frame is translated at once";
    for (int i = 0; i < wizard.pages.size(); ++i)
        EXPECT_NE(wizard.pages[i]->title_label->text(), titles_before[i]) << "page " << i << " is translated at once";
    EXPECT_EQ(first->theme_combo->currentData().toString(), QStringLiteral("dark"));
    EXPECT_EQ(first->theme_combo->currentText(), tr("Dark", "SettingsDialog"));

    // The gesture boxes follow too, both ways, and keep their choice.
    MouseShortcutPage* mouse = nullptr;
    for (BasePage* page : wizard.pages)
        if (auto* found = qobject_cast<MouseShortcutPage*>(page))
            mouse = found;
    ASSERT_NE(mouse, nullptr);
    ASSERT_FALSE(mouse->entries.isEmpty());
    for (const char* code : {"en", "ja"}) {
        SCOPED_TRACE(code);
        first->language_combo->setCurrentIndex(first->language_combo->findData(QString::fromLatin1(code)));
        for (const auto& [id, editor] : mouse->entries) {
            const QString binding = editor->binding();
            EXPECT_EQ(editor->action_combo->itemText(0), tr("No Action", "SettingsDialog")) << id.toStdString();
            EXPECT_EQ(editor->action_combo->itemText(1), tr("Left Drag", "SettingsDialog")) << id.toStdString();
            EXPECT_EQ(editor->binding(), binding);
        }
    }
    EXPECT_NE(tr("Left Drag", "SettingsDialog"), QStringLiteral("Left Drag")) << "the last language is Japanese";
    UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
}

} // namespace
} // namespace velqa::test
