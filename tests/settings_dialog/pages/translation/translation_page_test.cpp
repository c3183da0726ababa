// The translation page inside the settings window over a throw-away settings.ini: the provider
// fields and the configuration typed but not saved, the picker's grid, the marks and status line
// that follow typing, the cards' options and secrets, the monthly usage, and the model list and
// connection test against the local stand-ins of the services; then the reading voices.
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/translation/provider_actions.h"
#include "settings_dialog/pages/translation/provider_card.h"
#include "settings_dialog/pages/translation/provider_picker.h"
#include "settings_dialog/pages/translation/provider_quota.h"
#include "settings_dialog/pages/translation/provider_state.h"
#include "settings_dialog/pages/translation/speech_group.h"
#include "settings_dialog/pages/translation/translation_page.h"
#include "settings_dialog/provider_fields.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/translation/standin.h"

#include "settings_dialog/search/search_tags.h"
#include "settings_dialog/voice_selection.h"
#include "ui/i18n.h"
#include "ui/kit/fold_box.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/switch_button.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace velqa::test {
namespace {

// build_page() and show_page() take this index, and page_context() lookups in the tests expect
// that page to be built, so the number must match the place install_settings_pages() gives the
// translation page.
constexpr int kTranslation = 4;
// The marks a finished request puts at the front of a card's status. The space belongs to the
// mark, because one test compares the whole status with kCross plus the warning text.
const QString kCheck = QStringLiteral("\u2713 ");
const QString kCross = QStringLiteral("\u2717 ");

// Builds the store key of this month's character count: in March 2025 the id "tencent" gives
// translation/usage/202503/tencent. The month is read from the clock at each call.
QString month_usage_path(const QString& id)
{
    return QStringLiteral("translation/usage/") + QDate::currentDate().toString(QStringLiteral("yyyyMM")) + '/' + id;
}

// Joins the test framework's fixture with DialogFixture, so a test can fill settings and store
// before a dialog exists. The usual order is to seed the saved values, call page(), type into the
// controls, look at marks or a pending configuration, and then flush and look at the settings
// again. Apart from page(), the helpers that look up widgets dereference dialog unchecked, so
// page() has to come first.
class TranslationPageTest : public ::testing::Test, public DialogFixture {
  protected:
    // A new fixture object is made for each test, so the pages are installed again each time,
    // ahead of the first make_dialog().
    TranslationPageTest() { install_settings_pages(); }

    // Makes the dialog on the first call and hands out the same one afterwards, so saved values
    // that the controls should start with must be in place before that first call. The window is
    // not shown here; a test that needs painted widgets calls show() itself.
    SettingsDialog& page()
    {
        SettingsDialog& d = dialog ? *dialog : make_dialog();
        d.build_page(kTranslation);
        return d;
    }
    // Closes and opens the settings again, so what the new page shows has come from the settings
    // and not from the old controls. Widgets fetched before the call went with the old dialog and
    // must be looked up again.
    void reopen()
    {
        // Typed values are still pending at this point; destroying the dialog first would leave
        // this explicit save with nothing to act on.
        dialog->flush_pending_save();
        dialog.reset();
        page();
    }
    // Returns the live state by reference. It belongs to the current dialog, so it must not be
    // kept across reopen() or dialog.reset().
    ProviderState& providers() const { return dialog->page_context()->page_part<ProviderFields>()->state(); }
    // Gives null for an unknown key and also for a key whose control is no line edit, such as a
    // switch or a combo box. Most callers use the result at once, so the key must name a text
    // field.
    QLineEdit* edit(const QString& key) const
    {
        return qobject_cast<QLineEdit*>(providers().field_controls.value(key).data());
    }
    ProviderPicker* picker() const
    {
        return qobject_cast<ProviderPicker*>(
            dialog->page_context()->named_control(QStringLiteral("translation_provider_picker")));
    }
    // The text is rich text: tests look for theme colours in it and for "<" in its escaped form.
    // Without a card the result is empty, so a check for some wording fails instead of crashing.
    QString status_line() const
    {
        auto* card = qobject_cast<SettingCard*>(
            dialog->page_context()->named_control(QStringLiteral("translation_engine_card")));
        return card ? card->content_label->text() : QString();
    }
    // Finds a button by the text it shows now. A button that changes its label, such as Show and
    // Hide, is found only under the current one, so tests that click it keep the pointer. The id
    // must belong to an existing card; a text that no button has gives null.
    QPushButton* card_button(const QString& id, const QString& text) const
    {
        for (QPushButton* button : providers().cards.value(id)->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    QString card_status(const QString& id) const { return providers().status_labels.value(id)->text(); }
    // Reads the raw bytes on disk, not the values as the settings class decodes them, which is
    // what a search for a leaked secret needs.
    QByteArray file_text() const
    {
        // QSettings holds changes back in memory; without the sync the file could lack the newest
        // values and a search in it would prove nothing.
        store->sync();
        QFile file(ini_path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// ---- the provider fields and the pending configuration ------------------------------------

TEST_F(TranslationPageTest, PendingConfigAnswersWithTypedValuesOverTheStore)
{
    // Saved and typed values differ on purpose, so each check below can tell which of the two
    // sources answered.
    settings->set_value_by_key(QStringLiteral("amazon_translate_access_key_id"), QStringLiteral("SAVED-ID"));
    settings->set_value_by_key(QStringLiteral("amazon_translate_secret_access_key"), QStringLiteral("saved-secret"));
    page();
    // A field emptied by hand must count as an empty value. If it fell back to the store, a test
    // of the connection would run with a key the user has just removed.
    edit(QStringLiteral("amazon_translate_access_key_id"))->clear();
    edit(QStringLiteral("amazon_translate_secret_access_key"))->setText(QStringLiteral("  typed-secret  "));
    // The pending configuration answers in the provider's short names: the control key
    // amazon_translate_access_key_id is read back as access_key_id.
    const ProviderConfig typed = make_pending_config(providers(), QStringLiteral("amazon"))
                                     ->translation_provider_config(QStringLiteral("amazon"));
    EXPECT_EQ(typed.value(QStringLiteral("access_key_id")).toString(), QString());
    // Surrounding blanks are cut off, both here and in the value that the flush below saves.
    EXPECT_EQ(typed.value(QStringLiteral("secret_access_key")).toString(), QStringLiteral("typed-secret"));
    // Nothing reached the store.
    EXPECT_EQ(settings->translation_provider_config(QStringLiteral("amazon")).value(QStringLiteral("access_key_id")),
              QStringLiteral("SAVED-ID"));

    // Only this flush moves the typed value into the settings, where it arrives trimmed as well.
    dialog->flush_pending_save();
    EXPECT_EQ(settings->value_by_key(QStringLiteral("amazon_translate_secret_access_key"))->toString(),
              QStringLiteral("typed-secret"));
}

// A pending key is matched to a provider's field by its ending. The prefix x_ belongs to no
// provider, yet x_secret_access_key still reaches secret_access_key.
TEST_F(TranslationPageTest, PendingKeysReachTheLongestMatchingName)
{
    settings->set_value_by_key(QStringLiteral("amazon_translate_access_key_id"), QStringLiteral("SAVED-ID"));
    // The pending values are handed over directly, without any widgets, so the name matching is
    // tested alone.
    const provider_fields::PendingConfig config(settings.get(), {{QStringLiteral("x_secret_access_key"), "S"},
                                                                 {QStringLiteral("x_key_id"), "ignored"},
                                                                 {QStringLiteral("nothing_matches_here"), "N"}});
    const ProviderConfig map = config.translation_provider_config(QStringLiteral("amazon"));
    EXPECT_EQ(map.value(QStringLiteral("secret_access_key")).toString(), QStringLiteral("S"));
    // x_key_id shares an ending with access_key_id but lacks the "access" part, so it does not
    // replace the saved value.
    EXPECT_EQ(map.value(QStringLiteral("access_key_id")).toString(), QStringLiteral("SAVED-ID"));
    // Keys that match no field are dropped. They must not turn up as new entries named after their
    // last words.
    EXPECT_FALSE(map.contains(QStringLiteral("key_id")));
    EXPECT_FALSE(map.contains(QStringLiteral("here")));
}

// The control map below covers just one of the Amazon fields and adds a switch that belongs to
// DeepL. Loading, saving and overlaying have to cope with both: a field that has no control, and a
// control that is outside the given fields.
TEST_F(TranslationPageTest, FieldsWithoutAControlAreNeitherLoadedSavedNorOverlaid)
{
    // The service is a temporary that ends with this statement; the registry is taken out of it
    // because fields_of() and all_fields() need it further down.
    const auto registry = make_translation_service()->registry;
    const provider_fields::Fields fields = provider_fields::fields_of(*registry, QStringLiteral("amazon"));
    settings->set_value_by_key(QStringLiteral("amazon_translate_region"), QStringLiteral("eu-west-1"));
    settings->set_value_by_key(QStringLiteral("amazon_translate_access_key_id"), QStringLiteral("SAVED-ID"));
    // The host owns both controls. Deleting the edit early, as done below, also takes it off the
    // host's list of children, so it is not deleted twice.
    QWidget host;
    auto* id_edit = new QLineEdit(&host);
    auto* toggle = new SwitchButton(&host);
    provider_fields::ControlMap controls{{QStringLiteral("amazon_translate_access_key_id"), id_edit},
                                         {QStringLiteral("deepl_use_pro"), toggle}};
    provider_fields::load_controls(settings.get(), fields, controls);
    EXPECT_EQ(id_edit->text(), QStringLiteral("SAVED-ID"));

    // The blanks show two things: saving trims them from the stored value, and the edit itself
    // keeps them, which the reset check below relies on.
    id_edit->setText(QStringLiteral(" NEW-ID "));
    provider_fields::save_controls(settings.get(), fields, controls);
    EXPECT_EQ(settings->value_by_key(QStringLiteral("amazon_translate_access_key_id"))->toString(),
              QStringLiteral("NEW-ID"));
    // The region has no control here, so saving must leave the stored value alone and not
    // overwrite it with an empty one.
    EXPECT_EQ(settings->value_by_key(QStringLiteral("amazon_translate_region"))->toString(),
              QStringLiteral("eu-west-1"));

    // Reset: only controls whose key has a value change, and nothing is stored.
    const provider_fields::Fields all = provider_fields::all_fields(*registry);
    // The values name the switch only. The edit therefore keeps its text, blanks included; a
    // reload from the settings would have shown "NEW-ID" without them.
    provider_fields::apply_values({{QStringLiteral("deepl_use_pro"), true}}, all, controls);
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(id_edit->text(), QStringLiteral(" NEW-ID "));
    // Applying values changes the widgets and nothing else; the stored switch is still off until a
    // save.
    EXPECT_FALSE(settings->value_by_key(QStringLiteral("deepl_use_pro"))->toBool());

    // The map keeps its entry while the widget is gone. Such a field counts as one without a
    // control, so the saved "NEW-ID" shows through.
    delete id_edit;
    const auto pending = provider_fields::make_pending_config(settings.get(), fields, controls);
    EXPECT_EQ(pending->translation_provider_config(QStringLiteral("amazon")).value(QStringLiteral("access_key_id")),
              QStringLiteral("NEW-ID"));
}

TEST_F(TranslationPageTest, PendingUsageGoesToTheSavedCounterAndQuota)
{
    settings->set_value_by_key(QStringLiteral("tencent_translate_quota_enabled"), false);
    // With no fields and no controls nothing is overlaid, so the calls below show what the pending
    // configuration passes on to the saved settings.
    const auto pending = provider_fields::make_pending_config(settings.get(), {}, {});
    pending->add_translation_usage(QStringLiteral("tencent"), 42);
    pending->add_translation_usage(QStringLiteral("tencent"), 8);
    // Usage is real even when the keys are only typed: 42 and 8 add up to 50 in the store at once,
    // with no flush in between.
    EXPECT_EQ(stored(month_usage_path(QStringLiteral("tencent"))).toLongLong(), 50);
    EXPECT_EQ(pending->translation_usage(QStringLiteral("tencent")), 50);
    EXPECT_FALSE(pending->translation_quota_enabled(QStringLiteral("tencent")));
    EXPECT_EQ(pending->translation_quota_limit(QStringLiteral("tencent")),
              settings->translation_quota_limit("tencent"));
}

// ---- the picker ------------------------------------------------------------------------------

TEST_F(TranslationPageTest, ChipGridKeepsAtMostFourColumns)
{
    QWidget host;
    auto* grid = new ChipGrid(&host);
    for (int i = 0; i < 8; ++i)
        grid->addWidget(new ProviderChip(QString::number(i), QStringLiteral("Chip"), &host));
    // The cell width is set by hand, so the breakpoints below do not depend on the font or on the
    // chip's label.
    const int m = 100;
    grid->min_cell_width = m;
    const int s = grid->spacing();
    const int h = dialog_px(34);
    struct Case {
        int width, columns, rows;
    };
    // Four cells of 100 need 400 pixels plus three gaps. One pixel less leaves three columns, and
    // eight chips then take three rows. A width of 99 is less than one cell but still gives one
    // column, never zero. At 2000 the count stays at four. The height is the rows plus the gaps
    // between them.
    for (const Case& c :
         {Case{4 * m + 3 * s, 4, 2}, Case{4 * m + 3 * s - 1, 3, 3}, Case{m - 1, 1, 8}, Case{20 * m, 4, 2}}) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(grid->columns_for(c.width), c.columns);
        EXPECT_EQ(grid->heightForWidth(c.width), c.rows * h + (c.rows - 1) * s);
    }
    // In a wide row the four cells stretch to share it.
    grid->setGeometry(QRect(0, 0, 20 * m, 200));
    // The division drops a remainder: with a spacing of 8 the cell would be (2000 - 24) / 4 = 494
    // pixels wide. The fourth chip then starts after three cells and three gaps.
    const int cell = (20 * m - 3 * s) / 4;
    EXPECT_EQ(grid->itemAt(3)->geometry(), QRect(3 * (cell + s), 0, cell, h));
    // The fifth chip opens the second row at the left edge.
    EXPECT_EQ(grid->itemAt(4)->geometry().topLeft(), QPoint(0, h + s));
}

TEST_F(TranslationPageTest, PickerSelectsOnlyKnownChipsAndOnlyOnce)
{
    ProviderPicker picker(nullptr);
    // A section without chips leaves no grid behind, which is why three calls give the two grids
    // counted below.
    picker.add_section(QStringLiteral("Empty"), {});
    picker.add_section(QStringLiteral("A"), {{QStringLiteral("one"), QStringLiteral("One")},
                                             {QStringLiteral("two"), QStringLiteral("A much longer chip")}});
    picker.add_section(QStringLiteral("B"), {{QStringLiteral("three"), QStringLiteral("Three")}});
    QStringList calls;
    picker.on_select = [&calls](const QString& id) { calls.append(id); };
    // Selecting from code reports through on_select just as a click does.
    picker.select(QStringLiteral("two"));
    // An unknown id changes nothing and is not reported.
    picker.select(QStringLiteral("missing"));
    // This chip is already the current one, so the click is not reported a second time and the
    // calls end up as "two" and "three".
    picker.chip(QStringLiteral("two"))->click();
    picker.chip(QStringLiteral("three"))->click();
    EXPECT_EQ(calls, (QStringList{"two", "three"}));
    EXPECT_EQ(picker.current_id(), QStringLiteral("three"));
    EXPECT_FALSE(picker.chip(QStringLiteral("two"))->isChecked());
    // One cell width for every section: the widest chip's.
    ASSERT_EQ(picker.grids().size(), 2);
    // Equal cell widths keep the columns of the sections in line with each other.
    EXPECT_EQ(picker.grids()[0]->min_cell_width, picker.grids()[1]->min_cell_width);
    // The width comes from a chip in the other section, so it has to be worked out over all
    // sections and not for each grid alone.
    EXPECT_EQ(picker.grids()[1]->min_cell_width, picker.chip(QStringLiteral("two"))->sizeHint().width());
}

// ---- marks and the status line ---------------------------------------------------------------

TEST_F(TranslationPageTest, TypingAKeyUpdatesMarksAndStatusLineBeforeSaving)
{
    // Saved before the page is built, so DeepL starts as the engine in use while it still has no
    // key.
    settings->set_translation_provider(QStringLiteral("deepl"));
    page();
    ProviderChip* chip = picker()->chip(QStringLiteral("deepl"));
    EXPECT_TRUE(status_line().contains(QStringLiteral("Not configured yet")));
    EXPECT_TRUE(status_line().contains(theme_tokens().danger));
    // The marks are dynamic properties and independent of each other: a chip can be the current
    // engine without being configured.
    EXPECT_TRUE(chip->property("current").toBool());
    EXPECT_FALSE(chip->property("configured").toBool());
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Not configured yet"));

    // setText() emits textChanged like real typing does, so the marks are worked out again without
    // any save.
    edit(QStringLiteral("deepl_api_key"))->setText(QStringLiteral("deepl-key:fx"));
    EXPECT_TRUE(chip->property("configured").toBool());
    // For a chip that is configured, the tooltip depends on whether it is also the engine in use;
    // the Azure chip below is not, and says "Configured".
    EXPECT_EQ(chip->toolTip(), QStringLiteral("In Use"));
    EXPECT_TRUE(status_line().contains(QStringLiteral("Configured")));
    EXPECT_TRUE(status_line().contains(theme_tokens().success));
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for every
    // widget here, because the window is never shown.
    EXPECT_TRUE(card_button(QStringLiteral("deepl"), QStringLiteral("Use This"))->isHidden());

    // The button is offered when a provider is configured and not in use. DeepL fails the second
    // condition, Azure at first fails the first.
    QPushButton* use_azure = card_button(QStringLiteral("azure"), QStringLiteral("Use This"));
    EXPECT_TRUE(use_azure->isHidden());
    edit(QStringLiteral("azure_translate_api_key"))->setText(QStringLiteral("azure-key"));
    EXPECT_FALSE(use_azure->isHidden());
    EXPECT_EQ(picker()->chip(QStringLiteral("azure"))->toolTip(), QStringLiteral("Configured"));
    // The click moves the engine combo box only. The settings still answer "deepl" until the
    // flush, after which they answer "azure".
    use_azure->click();
    EXPECT_EQ(
        dialog->page_context()->combo_control(QStringLiteral("translation_provider_combo"))->currentData().toString(),
        QStringLiteral("azure"));
    EXPECT_TRUE(use_azure->isHidden());
    EXPECT_EQ(settings->translation_provider(), QStringLiteral("deepl"));
    dialog->flush_pending_save();
    EXPECT_EQ(settings->translation_provider(), QStringLiteral("azure"));
}

TEST_F(TranslationPageTest, ResettingThePageGivesEveryEditorWithADefaultThatDefault)
{
    page();
    // reset_current_page() takes no page argument, so the translation page has to be the current
    // one and not merely built.
    dialog->show_page(kTranslation, QStringLiteral("translation"));
    edit(QStringLiteral("deepl_api_key"))->setText(QStringLiteral("typed-key"));
    edit(QStringLiteral("azure_translate_api_key"))->setText(QStringLiteral("kept-key"));
    // A field without a default keeps what it shows.
    auto& defaults = const_cast<QVariantMap&>(settings->defaults());
    // The map changed here is the settings' own table of defaults. The copy puts it back right
    // after the reset, before the checks run.
    const QVariantMap saved = defaults;
    defaults.remove(QStringLiteral("azure_translate_api_key"));
    dialog->reset_current_page();
    defaults = saved;
    EXPECT_EQ(edit(QStringLiteral("deepl_api_key"))->text(), QString());
    EXPECT_EQ(edit(QStringLiteral("azure_translate_api_key"))->text(), QStringLiteral("kept-key"));
}

TEST_F(TranslationPageTest, UsagePercentOfTheStatusLine)
{
    struct Case {
        qint64 used, limit;
        const char* text;
    };
    // Only a true zero shows "0". 19960 of 4990000 is 0.4 percent and shows "<1" instead of being
    // rounded to nothing; 2869250 is 57.5 percent and is rounded up to 58.
    for (const Case& c : {Case{0, 4990000, "0"}, Case{19960, 4990000, "<1"}, Case{2869250, 4990000, "58"},
                          Case{4990000, 4990000, "100"}}) {
        SCOPED_TRACE(c.used);
        EXPECT_EQ(usage_percent_text(c.used, c.limit), QString::fromLatin1(c.text));
    }
    settings->set_translation_provider(QStringLiteral("tencent"));
    // The same 0.4 percent as in the table, stored before the page is built so that the status
    // line can pick it up.
    store->setValue(month_usage_path(QStringLiteral("tencent")), 19960);
    page();
    edit(QStringLiteral("tencent_translate_secret_id"))->setText(QStringLiteral("AKIDtc3example"));
    edit(QStringLiteral("tencent_translate_secret_key"))->setText(QStringLiteral("tc3-secret-key"));
    // The line is rich text, so the "<" of "<1%" has to arrive escaped; unescaped it could be
    // taken for the start of a tag.
    EXPECT_TRUE(status_line().contains(QStringLiteral("Configured \u00B7 &lt;1% used this month")))
        << status_line().toStdString();
}

TEST_F(TranslationPageTest, ChangingTheEngineKeepsTheShownCardAndConfigureShowsItsOwn)
{
    settings->set_translation_provider(QStringLiteral("google"));
    page();
    QComboBox* engine = dialog->page_context()->combo_control(QStringLiteral("translation_provider_combo"));
    EXPECT_EQ(engine->currentData().toString(), QStringLiteral("google"));
    EXPECT_EQ(picker()->current_id(), QStringLiteral("google"));
    // Picking another engine leaves the card on view, so fields that are being filled in do not
    // vanish. The picker's current id means the card shown, not the engine in use.
    engine->setCurrentIndex(engine->findData(QStringLiteral("youdao")));
    EXPECT_EQ(picker()->current_id(), QStringLiteral("google"));
    EXPECT_FALSE(providers().cards.value(QStringLiteral("google"))->isHidden());
    // The configure button follows the combo box, not the saved provider: "youdao" has not been
    // flushed at this point.
    qobject_cast<QPushButton*>(dialog->page_context()->named_control(QStringLiteral("translation_configure_button")))
        ->click();
    EXPECT_EQ(picker()->current_id(), QStringLiteral("youdao"));
    EXPECT_TRUE(providers().cards.value(QStringLiteral("google"))->isHidden());
    EXPECT_FALSE(providers().cards.value(QStringLiteral("youdao"))->isHidden());
}

// ---- cards -----------------------------------------------------------------------------------

TEST_F(TranslationPageTest, SecretsAreMaskedSealedAndShownAgain)
{
    // Capturing starts before the page is built, so anything logged while loading, typing, saving
    // and reopening is searched for the secret.
    const LogCapture log;
    page();
    QLineEdit* key = edit(QStringLiteral("deepl_api_key"));
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);
    // The pointer is kept for all clicks, because a lookup by the text "Show" finds nothing once
    // the label reads "Hide".
    QPushButton* show = card_button(QStringLiteral("deepl"), QStringLiteral("Show"));
    show->click();
    EXPECT_EQ(show->text(), QStringLiteral("Hide"));
    EXPECT_EQ(key->echoMode(), QLineEdit::Normal);
    // The minimum width must be enough for the new label, or the longer text could be cut off.
    EXPECT_GE(show->minimumWidth(), show->sizeHint().width());
    show->click();
    EXPECT_EQ(show->text(), QStringLiteral("Show"));
    EXPECT_EQ(key->echoMode(), QLineEdit::Password);

    // Reopening saves the key and reads it back. The plain text must be missing from the file and
    // from the log, while the new field shows it again, so the stored form has to be reversible.
    key->setText(QStringLiteral("s3cr3t"));
    reopen();
    EXPECT_FALSE(file_text().contains("s3cr3t"));
    EXPECT_FALSE(log.text().contains("s3cr3t"));
    EXPECT_EQ(edit(QStringLiteral("deepl_api_key"))->text(), QStringLiteral("s3cr3t"));
}

TEST_F(TranslationPageTest, TextOptionsAgreeAcrossCardsAndSaveOnce)
{
    page();
    // Only DeepL declares the options here, so a second card is made beside it.
    auto shared = std::make_shared<TranslationPage>();
    // The hand-made page uses the dialog's own context; that is how its switches take part in the
    // dialog's pending save below.
    shared->context = dialog->page_context();
    QWidget first_card, second_card;
    auto* first_layout = new QVBoxLayout(&first_card);
    auto* second_layout = new QVBoxLayout(&second_card);
    add_split_option(shared, first_layout, &first_card, QStringLiteral("split_sentences"));
    add_split_option(shared, second_layout, &second_card, QStringLiteral("split_sentences"));
    // The name differs from the one before only in its letter case. The call adds nothing: there
    // are still two switches, and the second card's layout still holds one item.
    add_split_option(shared, second_layout, &second_card, QStringLiteral("Split_Sentences"));
    const auto& switches = shared->option_switches.value(QStringLiteral("split_sentences"));
    ASSERT_EQ(switches.size(), 2);
    EXPECT_EQ(second_layout->count(), 1);
    // The first switch made for an option answers to the shared name; the one on the second card
    // does not replace it.
    EXPECT_EQ(dialog->page_context()->named_control(QStringLiteral("split_sentences_toggle")), switches[0].data());
    const bool start = switches[0]->isChecked();
    // The switch that is brought into line must do so without emitting checkedChanged. A signal
    // from it would count as a second change and could travel back to the switch that was clicked.
    QSignalSpy first_changes(switches[0].data(), &SwitchButton::checkedChanged);
    switches[1]->setChecked(!start);
    EXPECT_EQ(switches[0]->isChecked(), !start);
    EXPECT_EQ(first_changes.count(), 0);
    dialog->flush_pending_save();
    EXPECT_EQ(settings->translation_split_sentences(), !start);
}

// The running translator follows a new target only when the save reports it by its settings key.
TEST_F(TranslationPageTest, ANewTargetLanguageIsStoredAndReportedByItsKey)
{
    page();
    QComboBox* target = dialog->page_context()->combo_control(QStringLiteral("translation_target_combo"));
    ASSERT_NE(target, nullptr);
    // findData() gives -1 for a missing entry. Setting that index would clear the combo box, so
    // the test stops here instead.
    const int japanese = target->findData(QStringLiteral("JA"));
    ASSERT_GE(japanese, 0);
    // If Japanese were already chosen, setting it would emit no change signal, and the save below
    // would have nothing to report.
    ASSERT_NE(target->currentIndex(), japanese);
    target->setCurrentIndex(japanese);
    dialog->flush_pending_save();
    EXPECT_EQ(settings->raw_translation_target_lang().toString(), QStringLiteral("JA"));
    EXPECT_TRUE(dialog->applied_settings().contains(QStringLiteral("translation_target_lang")));
}

TEST_F(TranslationPageTest, DescriptionsKeepAddressesWholeAndLinkTheConsole)
{
    // Word joiners (U+2060) go between the characters of the address, here 11 of them for 12
    // characters, so that a line break cannot split it. The words around it stay as they are and
    // can still wrap.
    EXPECT_EQ(keep_urls_whole(QStringLiteral("see http://a.b/c now")),
              QStringLiteral("see h\u2060t\u2060t\u2060p\u2060:\u2060/\u2060/\u2060a\u2060.\u2060b\u2060/\u2060c now"));
    ProviderMetadata metadata;
    metadata.description = QStringLiteral("Free tier <small>");
    metadata.link_url = QStringLiteral("https://console.example/keys");
    // The description is escaped, so its "<small>" is shown as text. Without a link text the
    // address itself becomes the label.
    EXPECT_EQ(describe_provider(metadata),
              QStringLiteral("Free tier &lt;small&gt; <a href=\"https://console.example/keys\" style=\"color: "
                             "#6F8FAB;\">https://console.example/keys</a>"));
    // An empty description still yields the link, now labelled with the link text in place of the
    // address.
    metadata.description.clear();
    metadata.link_text = QStringLiteral("Console");
    EXPECT_TRUE(describe_provider(metadata).endsWith(QStringLiteral(">Console</a>")));
}

TEST_F(TranslationPageTest, AdvancedFieldsFoldAwayUnderASummary)
{
    page();
    QWidget* deepseek = providers().cards.value(QStringLiteral("deepseek"));
    auto* row = deepseek->findChild<DisclosureRow*>();
    ASSERT_NE(row, nullptr);
    // While folded, the row names the fields behind it, joined by a middle dot.
    EXPECT_TRUE(row->summary.contains(QStringLiteral("Parallel requests \u00B7 Interval (ms)")));
    EXPECT_FALSE(row->isChecked());
    QWidget* interval = providers().field_controls.value(QStringLiteral("deepseek_request_interval_ms"));
    ASSERT_NE(interval, nullptr);
    // The field exists inside the card even while the section is folded, so code that goes through
    // field_controls reaches it without unfolding.
    EXPECT_TRUE(deepseek->isAncestorOf(interval));

    // A search hit inside opens the section at once and checks the row.
    auto* fold = deepseek->findChild<FoldBox*>();
    Revealer* reveal = search_revealer(fold);
    ASSERT_NE(reveal, nullptr);
    // Revealing skips the animation, so the section has its full height at once and a search can
    // scroll to the hit straight away. The row has to follow, or its next click would start from
    // the wrong state.
    reveal->reveal();
    EXPECT_TRUE(fold->isExpanded());
    EXPECT_FALSE(fold->isAnimating());
    EXPECT_TRUE(row->isChecked());
    // The link works in the other direction too: unchecking the row folds the box, and
    // isExpanded() tells the new state at once.
    row->setChecked(false);
    EXPECT_FALSE(fold->isExpanded());
}

TEST_F(TranslationPageTest, ProviderCardsAreSearchableSubPages)
{
    page();
    QWidget* card = providers().cards.value(QStringLiteral("volcengine"));
    // The link is attached to the widget that holds the cards, not to a card, since one link
    // serves them all.
    PageLink* link = search_page_link(card->parentWidget());
    ASSERT_NE(link, nullptr);
    // Both counts change with the number of providers on the page, so adding or removing one means
    // updating them.
    EXPECT_EQ(link->keys.size(), 12);
    EXPECT_EQ(link->pages().size(), 12);
    EXPECT_EQ(link->page_title(QStringLiteral("volcengine")), QStringLiteral("Volcengine"));
    // Going to a sub-page moves the picker as well, so the marked chip and the visible card stay
    // the same provider.
    link->select_page(QStringLiteral("volcengine"));
    EXPECT_EQ(picker()->current_id(), QStringLiteral("volcengine"));
    EXPECT_FALSE(card->isHidden());
}

// ---- monthly usage ---------------------------------------------------------------------------

TEST_F(TranslationPageTest, QuotaLineAndBarFollowTheMonthlyUsage)
{
    store->setValue(month_usage_path(QStringLiteral("tencent")), 123456);
    // An entry of January 1900: counts of other months must not leak into this one, so Volcengine
    // is expected to have used 0.
    store->setValue(QStringLiteral("translation/usage/190001/volcengine"), 999);
    page();
    // The counts arrive some time after the page is built. The wait asks for the entry itself,
    // because value() also gives 0 for a missing one and the next check would pass too early.
    ASSERT_TRUE(wait_until([this] { return providers().monthly_usage.contains(QStringLiteral("volcengine")); }));
    EXPECT_EQ(providers().monthly_usage.value(QStringLiteral("volcengine")), 0);
    QWidget* card = providers().cards.value(QStringLiteral("tencent"));
    auto* line = card->findChild<QLabel*>(QStringLiteral("ProviderQuota"));
    auto* bar = card->findChild<QuotaBar*>();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("Used this month: 123,456 / 4,990,000 characters (quota guard on)"));
    EXPECT_DOUBLE_EQ(bar->fraction(), 123456.0 / 4990000.0);
    // A provider without a monthly quota has a card but no bar.
    EXPECT_EQ(providers().cards.value(QStringLiteral("google"))->findChild<QuotaBar*>(), nullptr);

    settings->set_value_by_key(QStringLiteral("tencent_translate_quota_enabled"), false);
    // The text is made from the current settings at each call, so the switched-off guard shows
    // without a rebuild of the page.
    EXPECT_TRUE(provider_quota_text(providers(), QStringLiteral("tencent"), 5).endsWith("(quota guard off)"));
    // The language applies to the whole program. English is put back before the checks, so later
    // texts are compared in the right one.
    set_language(QStringLiteral("zh"));
    const QString chinese = provider_quota_text(providers(), QStringLiteral("tencent"), 1234567);
    set_language(QStringLiteral("en"));
    EXPECT_TRUE(chinese.contains(QStringLiteral("1,234,567"))) << chinese.toStdString();
    EXPECT_TRUE(chinese.contains(QStringLiteral("4,990,000")));

    // At the limit the bar is full, in the error colour.
    bar->resize(200, 4);
    // Used up exactly means a fraction of 1. The bar gets a size first, because in a window that
    // is not shown no layout can be relied on to give it one.
    bar->set_fraction(quota_fraction(4990000, 4990000));
    const QImage full = bar->grab().toImage();
    EXPECT_EQ(full.pixelColor(full.width() / 2, full.height() / 2).name(), QColor(theme_tokens().danger).name());
}

// ---- model list and connection test ---------------------------------------------------------

class ProviderRequests : public TranslationPageTest {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.started());
        standin.reset();
        page();
        edit(QStringLiteral("custom_llm_base_url"))->setText(QStringLiteral("https://llm.test/v1"));
        edit(QStringLiteral("custom_llm_api_key"))->setText(QStringLiteral("sk-test"));
        edit(QStringLiteral("custom_llm_model"))->setText(QStringLiteral("local-model"));
    }
    // Waits for the threads that fetch models, so none of them runs on into the next test. It runs
    // before the members and the dialog are destroyed.
    void TearDown() override
    {
        EXPECT_TRUE(wait_until([] { return ModelListThread::live_count() == 0; }));
    }
    QPushButton* fetch() { return card_button(QStringLiteral("custom_llm"), QStringLiteral("Fetch Models")); }
    QPushButton* test() { return card_button(QStringLiteral("custom_llm"), QStringLiteral("Test Connection")); }
    // Clicks Fetch Models and reads the menu it opens, choosing the entry at pick.
    QStringList fetch_menu(int pick)
    {
        QStringList seen;
        // The menu opens only after the answer has come in, and an open menu can hold the flow of
        // control in its own event loop. A timer still fires there, so it can read and close the
        // menu from inside.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the entry is triggered, since handling that may run events and would
            // let the timer read the same menu again.
            poll.stop();
            for (QAction* action : menu->actions())
                seen.append(action->text());
            // value() gives null for an index outside the menu, so pick must be smaller than the
            // number of models served.
            menu->actions().value(pick)->trigger();
            menu->close();
        });
        poll.start();
        fetch()->click();
        // Waiting here also keeps the timer and the list alive while the handler uses them by
        // reference. If no menu opens in time, the result is an empty list.
        wait_until([&] { return !seen.isEmpty(); });
        return seen;
    }

    StandIn standin;
};

TEST_F(ProviderRequests, FetchedModelsFillAMenuUnderTheModelField)
{
    standin.set_models({QStringLiteral("a-one"), QStringLiteral("b-two"), QStringLiteral("c-three")});
    // Index 1 is the second entry, so "b-two" has to replace the typed "local-model".
    EXPECT_EQ(fetch_menu(1), (QStringList{"a-one", "b-two", "c-three"}));
    EXPECT_EQ(edit(QStringLiteral("custom_llm_model"))->text(), QStringLiteral("b-two"));
    EXPECT_TRUE(fetch()->isEnabled());
    EXPECT_EQ(card_status(QStringLiteral("custom_llm")), QString());
    // The typed (unsaved) key went with the request.
    const QJsonArray requests = standin.requests(QStringLiteral("llm"));
    // Exactly one request: filling the model field from the menu must not cause another fetch.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].toObject().value("verified").toBool());
}

TEST_F(ProviderRequests, EmptyOrRefusedModelListsAreReported)
{
    standin.set_models({});
    fetch()->click();
    // The button is disabled within the click itself. That makes its return to the enabled state a
    // reliable sign that the fetch has ended, which the waits in these tests build on.
    EXPECT_FALSE(fetch()->isEnabled());
    EXPECT_EQ(card_status(QStringLiteral("custom_llm")), QStringLiteral("Fetching models..."));
    ASSERT_TRUE(wait_until([this] { return fetch()->isEnabled(); }));
    EXPECT_EQ(card_status(QStringLiteral("custom_llm")), QStringLiteral("No models returned"));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("No models returned"));

    standin.set_mode(QStringLiteral("llm"), QStringLiteral("401"));
    fetch()->click();
    ASSERT_TRUE(wait_until([this] { return fetch()->isEnabled(); }));
    const QString refused = card_status(QStringLiteral("custom_llm"));
    EXPECT_TRUE(refused.startsWith(kCross)) << refused.toStdString();
    // The service's own message is passed on behind the cross, so the user learns the reason and
    // not only that it failed.
    EXPECT_TRUE(refused.contains(QStringLiteral("Incorrect API key provided"))) << refused.toStdString();
    EXPECT_EQ(QToolTip::text(), refused);
}

TEST_F(ProviderRequests, ClosingTheDialogDuringAFetchShowsNothing)
{
    standin.set_mode(QStringLiteral("llm"), QStringLiteral("hold"), 0.5);
    fetch()->click();
    // Makes sure the request is really under way. Without this wait the dialog could be gone
    // before anything was sent, and the case in question would not be tested.
    ASSERT_TRUE(standin.wait_in_flight(1));
    // From here on there is no dialog, so none of the helpers that go through it may be called.
    dialog.reset();
    // The thread has to finish without the dialog that started it, and its late result must not
    // open a menu.
    EXPECT_TRUE(wait_until([] { return ModelListThread::live_count() == 0; }));
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ProviderRequests, ConnectionTestTranslatesTheFixedSentence)
{
    test()->click();
    EXPECT_FALSE(test()->isEnabled());
    EXPECT_EQ(card_status(QStringLiteral("custom_llm")), QStringLiteral("Testing..."));
    ASSERT_TRUE(wait_until([this] { return test()->isEnabled(); }));
    const QString status = card_status(QStringLiteral("custom_llm"));
    EXPECT_TRUE(status.startsWith(kCheck)) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("Hello, world!"))) << status.toStdString();
}

// The connection test translates into the target the translations use: the chosen one, or for
// "Auto (System)" the system language's, as the screenshot translation does.
TEST_F(ProviderRequests, ConnectionTestAsksForTheTargetTheTranslationsUse)
{
    edit(QStringLiteral("deepl_api_key"))->setText(QStringLiteral("deepl-key:fx"));
    QPushButton* deepl_test = card_button(QStringLiteral("deepl"), QStringLiteral("Test Connection"));
    QComboBox* target = dialog->page_context()->combo_control(QStringLiteral("translation_target_combo"));
    struct Case {
        const char* chosen;
        const char* system;
        const char* asked;
    };
    // A chosen target wins over the system: JA on a system in English asks for JA, and KO on a
    // Chinese one for KO. The automatic entry follows the system, so "ja" turns into JA.
    const Case cases[] = {{"", "en", "EN"}, {"", "", "EN"}, {"", "ja", "JA"}, {"JA", "en", "JA"}, {"KO", "zh", "KO"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + " on a system in " + c.system);
        // Clears the recorded requests, so the count of one below holds for each case by itself.
        standin.reset();
        // The language is captured by value, because the settings keep the function after this
        // round of the loop has ended.
        settings->set_system_language_source([system = QString::fromLatin1(c.system)] { return system; });
        target->setCurrentIndex(target->findData(QString::fromLatin1(c.chosen)));
        // translation_options() answers from the saved settings, so the new target has to be
        // flushed before it is asked for.
        dialog->flush_pending_save();
        EXPECT_EQ(settings->translation_options().value("target_lang").toString(), QString::fromLatin1(c.asked));
        deepl_test->click();
        ASSERT_TRUE(wait_until([&] { return deepl_test->isEnabled(); }));
        EXPECT_TRUE(card_status(QStringLiteral("deepl")).startsWith(kCheck)) << card_status("deepl").toStdString();
        const QJsonArray requests = standin.requests(QStringLiteral("deepl"));
        ASSERT_EQ(requests.size(), 1);
        const QString body = requests[0].toObject().value("body").toString();
        // Either form of the body will do, JSON or form fields; what matters is the language asked
        // for.
        EXPECT_TRUE(body.contains(QStringLiteral("\"target_lang\":\"%1\"").arg(QString::fromLatin1(c.asked))) ||
                    body.contains(QStringLiteral("target_lang=%1").arg(QString::fromLatin1(c.asked))))
            << body.toStdString();
    }
    settings->set_system_language_source({});
}

TEST_F(ProviderRequests, PlainHttpToAnotherHostWarnsAndSendsNothing)
{
    QLineEdit* base = edit(QStringLiteral("custom_llm_base_url"));
    QWidget* card = providers().cards.value(QStringLiteral("custom_llm"));
    auto* warning = card->findChild<QLabel*>(QStringLiteral("EndpointWarning"));
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->isHidden());
    base->setText(QStringLiteral("http://example.org/v1"));
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(warning->text(), QStringLiteral("Keys are not sent over http to this address. Use https."));
    // Both clicks are refused before any work starts: the buttons stay enabled, and right after
    // the clicks no fetching thread exists.
    test()->click();
    fetch()->click();
    EXPECT_EQ(card_status(QStringLiteral("custom_llm")), kCross + warning->text());
    EXPECT_TRUE(test()->isEnabled());
    EXPECT_EQ(ModelListThread::live_count(), 0);

    // A loopback endpoint may take the key in the clear: no warning, and the request goes out.
    QTcpServer local;
    // No port is given, so the system picks a free one; serverPort() below tells which.
    ASSERT_TRUE(local.listen(QHostAddress::LocalHost));
    // Collects the request over several reads, because TCP may deliver it in pieces.
    QByteArray received;
    QObject::connect(&local, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = local.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [&received, socket] {
            received += socket->readAll();
            const QByteArray body = R"({"data":[{"id":"loopback-model"}]})";
            // The blank line marks the end of the request headers. Answering earlier could leave
            // part of them unread, and the checks for the path and the key would then depend on
            // timing.
            if (received.contains("\r\n\r\n"))
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body);
        });
    });
    base->setText(QStringLiteral("http://127.0.0.1:%1/v1").arg(local.serverPort()));
    EXPECT_TRUE(warning->isHidden());
    EXPECT_EQ(fetch_menu(0), QStringList{QStringLiteral("loopback-model")});
    EXPECT_TRUE(received.startsWith("GET /v1/models"));
    // The typed key does go out over plain http here, since the request never leaves the machine.
    EXPECT_TRUE(received.contains("Bearer sk-test"));
    EXPECT_TRUE(standin.requests(QStringLiteral("llm")).isEmpty());
}

// ---- reading voices --------------------------------------------------------------------------

TEST(VoiceNames, DisplayNamesOrderAndSentences)
{
    struct Case {
        const char* name;
        const char* shown;
    };
    // A leading "Microsoft " is dropped in any letter case, and the name ends at the first " - ":
    // "Anna - Deutsch - Standard" becomes "Anna". If nothing would be left, as with the bare
    // "Microsoft ", the name stays whole, and so does one like "gmw/en" that has neither part.
    for (const Case& c : {Case{"Microsoft Huihui - Chinese (Simplified)", "Huihui"},
                          Case{"microsoft Zira - English (United States)", "Zira"}, Case{"Microsoft ", "Microsoft "},
                          Case{"gmw/en", "gmw/en"}, Case{"Anna - Deutsch - Standard", "Anna"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(voice_display_name(VoiceInfo{QString::fromUtf8(c.name), QLocale(), QString()}),
                  QString::fromUtf8(c.shown));
    }
    EXPECT_LT(voice_language_order(QStringLiteral("zh")), voice_language_order(QStringLiteral("en")));
    EXPECT_LT(voice_language_order(QStringLiteral("uk")), voice_language_order(QStringLiteral("cy")));
    // Welsh and Esperanto share one rank behind Ukrainian, so this order alone does not decide
    // between them.
    EXPECT_EQ(voice_language_order(QStringLiteral("cy")), voice_language_order(QStringLiteral("eo")));
    // The sentence is chosen by language, so the British locale gets the English one.
    EXPECT_EQ(preview_sentence(QLocale(QStringLiteral("en_GB"))),
              QStringLiteral("Hello, this is a preview of the reading voice."));
    // German gets the language's own name to read out in place of a sentence.
    EXPECT_EQ(preview_sentence(QLocale(QStringLiteral("de"))), QStringLiteral("Deutsch"));
    const std::vector<VoiceInfo> a{{"B", QLocale(QStringLiteral("en_US")), "2"},
                                   {"A", QLocale(QStringLiteral("zh_CN")), "1"}};
    // The same two voices the other way round. The signature must not depend on the order in which
    // the system lists them, or a mere reordering would look like a new set of voices.
    const std::vector<VoiceInfo> b{a[1], a[0]};
    EXPECT_EQ(voice_list_signature(a), voice_list_signature(b));
    // An entry is made of id, name and locale, in that order, so the voice with id 1 comes first
    // although it was listed second.
    EXPECT_EQ(voice_list_signature(a).first(), QStringLiteral("1|A|zh_CN"));
}

class ReadingVoices : public TranslationPageTest {
  protected:
    // Gives null until the voices have been listed and the rows built. Tests therefore wait for a
    // combo box before they use it.
    QComboBox* voice_combo(const QString& code) const
    {
        const VoiceChoice* choice = dialog->page_context()->page_part<VoiceChoice>();
        return choice ? choice->combo(code) : nullptr;
    }
};

TEST_F(ReadingVoices, ANameWrittenRightToLeftSitsBesideItsIconLikeTheOthers)
{
    // This test looks at painted pixels, so the window has to be shown and the page brought to the
    // front, not only built.
    SettingsDialog& d = page();
    d.show();
    d.show_page(kTranslation, QStringLiteral("translation"));
    // Urdu's own name is written right to left; English is the same card's left-to-right case.
    for (const char* code : {"ur", "en"}) {
        SCOPED_TRACE(code);
        ASSERT_TRUE(wait_until([&] { return voice_combo(QString::fromLatin1(code)) != nullptr; }));
        // The combo box may sit several layouts deep, so the search climbs up to the first setting
        // card, whose title names the language.
        QWidget* parent = voice_combo(QString::fromLatin1(code))->parentWidget();
        while (parent && !qobject_cast<SettingCard*>(parent))
            parent = parent->parentWidget();
        ASSERT_NE(parent, nullptr);
        QLabel* title = static_cast<SettingCard*>(parent)->title_label;
        // Before the layout has run, the title may have no width, and a picture of it would be
        // empty.
        ASSERT_TRUE(wait_until([&] { return title->isVisible() && title->width() > 0; }));
        const QImage ink = title->grab().toImage();
        // Both start beyond the opposite edge, so the first inked pixel sets the two of them. If
        // nothing was drawn, rightmost stays at -1 and the assertion below reports it.
        int leftmost = ink.width();
        int rightmost = -1;
        for (int x = 0; x < ink.width(); ++x) {
            for (int y = 0; y < ink.height(); ++y) {
                // More than half opaque counts as ink, which leaves out the clear background and
                // the faint edges of smoothed letters.
                if (qAlpha(ink.pixel(x, y)) > 128) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        ASSERT_GE(rightmost, 0) << "the title drew nothing";
        // In a title 160 pixels wide the ink must start before pixel 20 and end before pixel 80. A
        // name pushed to the right edge, as its writing direction alone would do, fails both
        // limits.
        EXPECT_LT(leftmost, ink.width() / 8) << title->text().toStdString();
        EXPECT_LT(rightmost, ink.width() / 2) << title->text().toStdString();
    }
}

TEST_F(ReadingVoices, ChoosingAVoiceStoresItsEntryAndKeepsOthers)
{
    // An entry for a language that has no row on the page. Saving must carry it along, although no
    // control stands for it.
    store->setValue(QStringLiteral("speech/voices"), QStringList{QStringLiteral("tlh=gone/klingon")});
    page();
    ASSERT_TRUE(wait_until([this] { return voice_combo(QStringLiteral("en")) != nullptr; }));
    QComboBox* english = voice_combo(QStringLiteral("en"));
    // The first entry is "Auto", so at least one real voice has to follow for index 1 to mean
    // something.
    ASSERT_GT(english->count(), 1);
    EXPECT_EQ(english->itemText(0), QStringLiteral("Auto"));
    english->setCurrentIndex(1);
    const QString voice = english->itemData(1).toString();
    dialog->flush_pending_save();
    // The new entry stands before the older one, so the list is ordered by language code and not
    // by time of saving.
    EXPECT_EQ(stored(QStringLiteral("speech/voices")).toStringList(),
              (QStringList{QStringLiteral("en=") + voice, QStringLiteral("tlh=gone/klingon")}));

    reopen();
    // The rows of the reopened page are built anew, so the wait is needed again, and the pointer
    // from before must not be used.
    ASSERT_TRUE(wait_until([this] { return voice_combo(QStringLiteral("en")) != nullptr; }));
    EXPECT_EQ(voice_combo(QStringLiteral("en"))->currentData().toString(), voice);
    // Going back to "Auto" removes the language's entry altogether instead of storing one without
    // a voice.
    voice_combo(QStringLiteral("en"))->setCurrentIndex(0);
    dialog->flush_pending_save();
    EXPECT_EQ(stored(QStringLiteral("speech/voices")).toStringList(), QStringList{QStringLiteral("tlh=gone/klingon")});

    // Leaves an unsaved choice for the reset to undo. The reset returns the row to "Auto" but
    // keeps the entry of the language that has no row.
    voice_combo(QStringLiteral("en"))->setCurrentIndex(1);
    dialog->show_page(kTranslation, QStringLiteral("translation"));
    dialog->reset_current_page();
    EXPECT_EQ(voice_combo(QStringLiteral("en"))->currentIndex(), 0);
    ASSERT_NE(dialog->page_context()->page_part<VoiceChoice>(), nullptr);
    EXPECT_EQ(dialog->page_context()->page_part<VoiceChoice>()->selection(),
              QStringList{QStringLiteral("tlh=gone/klingon")});
}

TEST_F(ReadingVoices, RateAndVolumeAreSavedByKeyAndSurviveARebuild)
{
    store->setValue(QStringLiteral("speech/rate"), 7);
    page();
    auto* rate = qobject_cast<QComboBox*>(dialog->page_context()->bound_widget(QStringLiteral("speech_rate")));
    auto* volume = qobject_cast<QComboBox*>(dialog->page_context()->bound_widget(QStringLiteral("speech_volume")));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->currentText(), QStringLiteral("1×"));
    EXPECT_EQ(volume->currentText(), QStringLiteral("100%"));
    // Entries are picked by the value they store, not by their position, so the test does not
    // depend on the order of the list.
    volume->setCurrentIndex(volume->findData(40));
    rate->setCurrentIndex(rate->findData(4));
    // The wait comes after the two choices, so rows built when the voices arrive must leave them
    // as they are.
    ASSERT_TRUE(wait_until([this] { return voice_combo(QStringLiteral("en")) != nullptr; }));
    // Reads the controls, not the settings: nothing has been flushed yet, and a preview needs the
    // values that are on view.
    const SpeechStyle style = speech_style_from_controls(dialog->page_context());
    EXPECT_EQ(style.rate, 4);
    EXPECT_EQ(style.volume, 40);
    dialog->flush_pending_save();
    EXPECT_EQ(stored(QStringLiteral("speech/rate")).toInt(), 4);
    EXPECT_EQ(stored(QStringLiteral("speech/volume")).toInt(), 40);
}

TEST_F(ReadingVoices, PreviewSpeaksAndASecondPressStops)
{
    page();
    ASSERT_TRUE(wait_until([this] { return voice_combo(QStringLiteral("en")) != nullptr; }));
    QComboBox* english = voice_combo(QStringLiteral("en"));
    QPushButton* preview = nullptr;
    // Looks through all buttons in the area around the combo box and keeps the one whose tooltip
    // is "Preview". The pointer has to be kept, as the tooltip changes once speech starts.
    for (QPushButton* button : english->parentWidget()->parentWidget()->findChildren<QPushButton*>())
        preview = button->toolTip() == QStringLiteral("Preview") ? button : preview;
    ASSERT_NE(preview, nullptr);
    preview->click();
    // Speech starts some time after the click, so the change of the tooltip is waited for. The
    // second click has to come after it, while the button means "Stop".
    ASSERT_TRUE(wait_until([preview] { return preview->toolTip() == QStringLiteral("Stop"); }));
    // The accessible name changes along with the tooltip, so a screen reader also announces what
    // the next press does.
    EXPECT_EQ(preview->accessibleName(), QStringLiteral("Stop"));
    preview->click();
    ASSERT_TRUE(wait_until([preview] { return preview->toolTip() == QStringLiteral("Preview"); }));
}

} // namespace
} // namespace velqa::test
