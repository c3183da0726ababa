// Two settings-window paths that go through the ordinary save, beside the raw settings file:
// - resetting the Pin page (its 23 controls, on a page built the way the real one binds them)
//   from confirmed question to file written, beside QSettings::setValue of those keys and sync;
//   target 3x the floor;
// - applying an imported file of every ordinary setting (shown through a temporary store, then
//   saved), beside reading the same file with QSettings; target 5x the floor.
// Runs on the offscreen platform unless another is chosen, in a throw-away settings file.
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "settings_dialog/settings_page_kit.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "ui/kit/inputs.h"
#include "ui/kit/setting_cards.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace velqa;

// Runs one SettingsDialog over a temporary INI store and takes every figure as a median of
// repeated rounds. Each round of a dialog path first moves the controls off their defaults and
// flushes that save, and only then starts its clock. The two floors work on QSettings directly,
// without the dialog, and their medians set the targets printed beside the dialog figures. The
// reset is measured before the remaining pages are built, the import after.
const char* const kPinKeys[] = {"pin_default_opacity",        "pin_rounded_corners",       "pin_auto_border",
                                "pin_hover_buttons",          "pin_click_through_opacity", "pin_zoom_step",
                                "pin_fine_zoom_step",         "pin_opacity_step",          "pin_zoom_anchor",
                                "pin_border_resize",          "pin_auto_shrink",           "pin_lock_block_move",
                                "pin_lock_block_click_close", "pin_lock_block_key_close",  "pin_lock_hint",
                                "pin_clipboard_image",        "pin_clipboard_text",        "pin_clipboard_file",
                                "pin_text_formatting",        "pin_point_out_repeats",     "explorer_context_menu"};

// A bound control per key: a switch for a truth value, otherwise a combo of the default and
// one other value; then the page's two named switches.
PageBuild pin_bench_page(PageContext* dialog)
{
    PageScroll page = make_page_scroll(dialog);
    auto* layout = new QVBoxLayout(page.content);
    auto* group = new SettingsCardGroup(QStringLiteral("Pin"), page.content);
    for (const char* key : kPinKeys) {
        const QString name = QString::fromLatin1(key);
        const QVariant def = dialog->settings()->defaults().value(name);
        // The type of the default picks the control. A key without a default yields an invalid
        // QVariant, which is not Bool, and so gets a combo.
        if (def.typeId() == QMetaType::Bool) {
            dialog->add_switch_card(group, FluentIcon::Pin, key, nullptr, name);
            continue;
        }
        auto* card = new SettingCard(FluentIcon::Pin, name, QString(), group);
        // The order matters: index 0 is the default, and move_off_defaults picks index 1 to leave
        // it.
        dialog->bind_combo_box(card, name,
                               {{QStringLiteral("default"), def}, {QStringLiteral("other"), QStringLiteral("x")}});
        group->addSettingCard(card);
    }
    // These two are registered by name instead of being bound to a key, so move_off_defaults must
    // look them up with the same strings. With the 21 keys above they make the 23 controls.
    for (const char* name : {"pin_auto_toolbar_toggle", "ocr_enable_toggle"}) {
        auto* card = new SwitchSettingCard(FluentIcon::Pin, QString::fromLatin1(name), QString(), group);
        dialog->register_named_control(QString::fromLatin1(name), card);
        group->addSettingCard(card);
    }
    layout->addWidget(group);
    layout->addStretch(1);
    page.area->setWidget(page.content);
    // The body has no suspension point before this, so the cards are all made in one go.
    co_return page.area;
}

// The body returns its own milliseconds, which lets it do untimed preparation first. Needs at
// least one repeat; with 15 the result is the sorted sample at index 7, and an even count would
// give the upper of the two middle samples.
template <typename Body> double median_ms(int repeats, Body body)
{
    std::vector<double> times;
    for (int r = 0; r < repeats; ++r)
        times.push_back(body());
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Every control of the page away from its default, as a user would leave it.
void move_off_defaults(SettingsDialog& dialog)
{
    for (const SettingBinding& binding : dialog.page_context()->bindings()) {
        if (!binding.key_only)
            continue;
        // A combo is set to a fixed index, but a toggle is flipped, so it ends away from its
        // default only when it starts the round at it.
        if (auto* combo = qobject_cast<QComboBox*>(binding.control.data()))
            combo->setCurrentIndex(1);
        else
            SettingsDialog::set_toggle_checked(binding.control, !SettingsDialog::toggle_state(binding.control));
    }
    for (const char* name : {"pin_auto_toolbar_toggle", "ocr_enable_toggle"}) {
        auto* toggle = qobject_cast<QWidget*>(dialog.page_context()->named_control(QString::fromLatin1(name)));
        SettingsDialog::set_toggle_checked(toggle, !SettingsDialog::toggle_state(toggle));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, since the platform plugin is chosen there. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the store, manager and dialog, so it is destroyed after them: QSettings
    // writes pending changes in its destructor and still needs the folder.
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager settings(&store, nullptr);
    // The slot has to be replaced before build_page(11) below uses it.
    settings_page_builders()[11] = pin_bench_page;
    constexpr int kRepeats = 15;

    SettingsDialog dialog(&settings, settings.hotkey());
    dialog.build_page(11);
    // The reset works on the current page, so the bench page must be the one showing.
    page_stack(dialog)->setCurrentIndex(11);
    const double reset = median_ms(kRepeats, [&] {
        move_off_defaults(dialog);
        // Writes the moved values before the clock starts, so that their save is not counted in
        // the reset.
        dialog.flush_pending_save();
        QElapsedTimer clock;
        clock.start();
        dialog.reset_current_page();
        // Inside the clock, so the figure includes the save and not just the change of the
        // controls.
        dialog.flush_pending_save();
        return clock.nsecsElapsed() / 1e6;
    });
    int flip = 0;
    const double reset_floor = median_ms(kRepeats, [&] {
        QElapsedTimer clock;
        clock.start();
        // Alternates the written value: round one has flip 1 and stores false, round two has flip
        // 2 and stores true, so successive rounds never store the same value.
        ++flip;
        for (const char* key : kPinKeys)
            store.setValue(settings.storage_path(QString::fromLatin1(key)), flip % 2 == 0);
        store.setValue(QStringLiteral("pin/auto_toolbar"), flip % 2 == 0);
        store.setValue(QStringLiteral("app/ocr_enabled"), flip % 2 == 0);
        store.sync();
        return clock.nsecsElapsed() / 1e6;
    });

    // A file of every ordinary setting with its default, read back through a temporary store.
    QVariantMap imported;
    // Values are looked up by key but stored under the storage path, the form a settings file
    // uses.
    for (const SettingsKeyInfo& key : settings_key_table()) {
        if (key.kind == static_cast<int>(KeyKind::ordinary))
            imported.insert(key.storage_path, settings.defaults().value(key.key));
    }
    const QString file_path = sandbox.path() + "/import_source.ini";
    {
        // The enclosing block ends this object, and its destructor writes the file out before the
        // read floor opens it.
        QSettings file(file_path, QSettings::IniFormat);
        for (auto it = imported.cbegin(); it != imported.cend(); ++it)
            file.setValue(it.key(), it.value());
    }
    ImportSteps steps;
    steps.build_store = [](ImportedStore& record, ToolSettingsManager*, const QVariantMap& values,
                           const QString& path) {
        // The store is created and filled before the manager, which receives a plain pointer to it
        // and therefore relies on the record keeping it alive.
        record.store = std::make_unique<QSettings>(path, QSettings::IniFormat);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            record.store->setValue(it.key(), it.value());
        record.manager = std::make_unique<ToolSettingsManager>(record.store.get(), nullptr);
    };
    dialog.build_all_pages();
    // One read-only map serves all rounds, so building it stays outside the clock.
    const auto shared = std::make_shared<const QVariantMap>(imported);
    const double apply = median_ms(kRepeats, [&] {
        move_off_defaults(dialog);
        dialog.flush_pending_save();
        QElapsedTimer clock;
        clock.start();
        dialog.apply_imported_settings(shared, steps);
        return clock.nsecsElapsed() / 1e6;
    });
    const double read_floor = median_ms(kRepeats, [&] {
        QElapsedTimer clock;
        clock.start();
        QSettings file(file_path, QSettings::IniFormat);
        QVariantMap values;
        for (const QString& key : file.allKeys())
            values.insert(key, file.value(key));
        return clock.nsecsElapsed() / 1e6;
    });

    std::printf("settings window: page reset and import through the ordinary save (%s)\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-62s %10s\n", "measure", "ms");
    // The target comes from the floor of the same run: a floor of 2 ms prints 6.000. A missed
    // target does not change the exit code.
    std::printf("%-62s %10.3f  (target <= 3x floor: %.3f)\n", "Pin page reset, 23 controls, to file written (median)",
                reset, 3 * reset_floor);
    std::printf("%-62s %10.3f  (floor)\n", "QSettings::setValue of those keys + sync (median)", reset_floor);
    std::printf(
        "%-62s %10.3f  (target <= 5x floor: %.3f)\n",
        QString("import of %1 ordinary settings, applied and saved (median)").arg(imported.size()).toUtf8().constData(),
        apply, 5 * read_floor);
    std::printf("%-62s %10.3f  (floor)\n", "reading the same file with QSettings (median)", read_floor);
    return 0;
}
