/*
 * Connects the configured key texts to the actions of the capture, annotation, clipboard,
 * translation and pin wirings. update_hotkey() is the central path: it clears the manager, reads
 * the settings, registers the table from hotkey_functions() through bind_global_hotkeys(), keeps
 * the result and then signals it. Two pauses reach the shortcut manager by separate setters, one
 * from the user's switch and one from the game-mode monitor. The constructor hooks this work into
 * the warm-up and end steps of the application context.
 */
#include "app/hotkey_wiring.h"

#include "app/app_context.h"
#include "app/capture_triggers.h"
#include "app/clipboard_entries.h"
#include "app/game_mode_monitor.h"
#include "app/guarded_step.h"
#include "app/pin_wiring.h"
#include "app/screen_annotation_entry.h"
#include "app/translation_entry.h"
#include "core/logger.h"
#include "input/hub/input_hub.h"
#include "input/shortcut_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

namespace velqa {

namespace {

const char* const HOTKEY_WIRING_CONTEXT = "MainApp";

} // namespace

// Failures do not stop the loop: a key that cannot be registered is logged and collected, and the
// next slot is tried.
GlobalHotkeyResult bind_global_hotkeys(ShortcutManager& shortcuts, const std::vector<GlobalHotkeyBinding>& bindings,
                                       const std::function<QStringList(const QString&)>& slot_texts)
{
    GlobalHotkeyResult result;
    for (const GlobalHotkeyBinding& binding : bindings) {
        if (!binding.action)
            continue;
        const QStringList texts = slot_texts(binding.function);
        // The index operator creates the entry, so a function with an action appears in the result
        // even if no key was registered; one without an action has no entry.
        QStringList& registered = result.registered[binding.function];
        for (int index = 0; index < texts.size(); ++index) {
            // The empty placeholder goes in first, so a text's position stays its slot. With texts
            // "F1", "" and "F3", where "F3" fails, the list is "F1", "", "" and the failure is
            // reported for slot 3.
            registered << QString();
            const QString& text = texts[index];
            if (text.isEmpty())
                continue;
            const int slot = index + 1;
            const LogMessage::Arg function{QStringLiteral("function"), binding.function};
            if (shortcuts.register_hotkey(text, binding.action)) {
                registered.last() = text;
                log_info({"全局热键已注册: {function} 第 {slot} 个 = {hotkey}",
                          {function, {"slot", slot}, {"hotkey", text}}},
                         "Hotkey");
                continue;
            }
            log_warning(
                {"全局热键注册失败: {function} 第 {slot} 个 = {hotkey}", {function, {"slot", slot}, {"hotkey", text}}},
                "Hotkey");
            const QString name = velqa::tr(binding.display_name, HOTKEY_WIRING_CONTEXT);
            // The first slot goes by the bare name, later ones carry their number. The name is
            // translated here, so the failure list is ready for display.
            result.failures.emplace_back(slot == 1 ? name : QStringLiteral("%1 (%2)").arg(name).arg(slot), text);
        }
    }
    return result;
}

QString hotkey_failure_message(const std::vector<HotkeyFailure>& failures)
{
    QStringList lines;
    for (const auto& [label, text] : failures)
        lines << QStringLiteral("• %1: %2").arg(label, text);
    return velqa::tr("The following hotkeys failed to register:", HOTKEY_WIRING_CONTEXT) + QStringLiteral("\n\n") +
           lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
           velqa::tr("The hotkey may be occupied by other programs. Please try a different combination.",
                     HOTKEY_WIRING_CONTEXT);
}

// The steps added here capture this object, the monitor or the context by pointer or reference, so
// these must outlive the steps. Installing the hotkeys and finishing them after a first start hang
// on different conditions, and neither shows the failure dialog.
HotkeyWiring::HotkeyWiring(AppContext& app, CaptureTriggers& capture, ScreenAnnotationEntry& annotation,
                           ClipboardEntries& clipboard, TranslationEntry& translation, PinWiring& pins)
    : app_(app), capture_(capture), annotation_(annotation), clipboard_(clipboard), translation_(translation),
      pins_(pins)
{
    game_mode_ = new GameModeMonitor(&app_.owner);
    connect(game_mode_, &GameModeMonitor::changed, this, &HotkeyWiring::on_game_mode_changed);
    app.warm_ups.add(
        WarmUpStepId::install_hotkeys, [this] { guarded_step("启动时显示主界面", [this] { update_hotkey(false); }); },
        when_run_before(app));
    // After the wizard, which ran with no global hotkey registered.
    app.warm_ups.add(
        WarmUpStepId::finish_first_start_hotkeys,
        [this] {
            guarded_step("启动时显示主界面", [this] {
                // Goes first because starting the monitor tests at once: with a game already in
                // front, the manager hears of the pause before the keys are registered.
                apply_game_mode_setting();
                update_hotkey(false);
            });
        },
        when_first_start(app));
    app.ends.add(EndStepId::unregister_hotkeys, [&app] { app.shortcuts->unregister_all(); });
    app.ends.add(EndStepId::stop_game_mode_watch, [this] { stop_game_mode(); });
    app.ends.add(EndStepId::release_input_hub, [] { InputHub::shutdown(); });
}

// The actions capture references to the wirings and not this object, so the wirings must live as
// long as the manager holds the actions. The translation action is fetched while the table is
// built, and the table is built anew at each update_hotkey(). Were that action empty,
// bind_global_hotkeys() would skip its row.
std::vector<GlobalHotkeyBinding> HotkeyWiring::hotkey_functions() const
{
    CaptureTriggers& capture = capture_;
    ClipboardEntries& clipboard = clipboard_;
    PinWiring& pins = pins_;
    ScreenAnnotationEntry& annotation = annotation_;
    std::vector<GlobalHotkeyBinding> bindings = {
        {QStringLiteral("screenshot"), QStringLiteral("Screenshot"), [&capture] { capture.take_screenshot(); }},
        {QStringLiteral("translation"), QStringLiteral("Translation"), translation_.hotkey()},
        {QStringLiteral("clipboard"), QStringLiteral("Clipboard"), [&clipboard] { clipboard.toggle_window(); }},
        {QStringLiteral("pin_clipboard"), QStringLiteral("Pin Clipboard Image"),
         [&pins] { pins.pin_clipboard_image(); }},
        {QStringLiteral("screen_annotation"), QStringLiteral("Screen Annotation"),
         [&annotation] { annotation.toggle(); }},
    };
    return bindings;
}

void HotkeyWiring::update_hotkey(bool show_errors)
{
    ShortcutManager& shortcuts = *app_.shortcuts;
    ToolSettingsManager* settings = app_.settings;
    // The old set goes first, since the same texts may be registered again below and would
    // otherwise meet their own earlier registration.
    shortcuts.unregister_all();
    // The user's pause is set from the settings before any key is registered, so the manager knows
    // it from the first registration on.
    shortcuts.set_user_paused(settings->global_hotkeys_disabled());
    GlobalHotkeyResult result = bind_global_hotkeys(shortcuts, hotkey_functions(), [settings](const QString& function) {
        return settings->global_hotkeys(function);
    });
    // Stored before the signal, so that listeners reading registered() see the new keys. The
    // dialog comes last, when they have already been told.
    registered_ = std::move(result.registered);
    emit hotkeys_applied();
    if (show_errors && !result.failures.empty())
        show_hotkey_failures(result.failures);
}

// The log gets the failures as one list, for example [('Clipboard (3)', 'F3')], and the user gets
// the bulleted text.
void HotkeyWiring::show_hotkey_failures(const std::vector<HotkeyFailure>& failures)
{
    QStringList entries;
    for (const auto& [label, text] : failures)
        entries << QStringLiteral("('%1', '%2')").arg(label, text);
    log_debug({"显示热键错误提示: {failed_hotkeys}",
               {{"failed_hotkeys", QStringLiteral("[") + entries.join(QStringLiteral(", ")) + QStringLiteral("]")}}},
              "Hotkey");
    StandardDialog::showMessage(nullptr, velqa::tr("Hotkey Registration Failed", HOTKEY_WIRING_CONTEXT),
                                hotkey_failure_message(failures));
}

void HotkeyWiring::set_global_hotkeys_disabled(bool disabled)
{
    // Saved before anything else, because update_hotkey() below reads the pause back from the
    // settings.
    app_.settings->set_value(QStringLiteral("global_hotkeys_disabled"), disabled);
    app_.shortcuts->set_user_paused(disabled);
    if (disabled) {
        log_info("全局热键已临时禁用（已释放注册）", "Hotkey");
        return;
    }
    log_info("全局热键已启用", "Hotkey");
    // Lifting the pause is enough while the manager still has its hotkeys. With none in it, they
    // are registered from the settings, and failures are shown because the user asked for this.
    if (!app_.shortcuts->has_hotkeys())
        update_hotkey(true);
}

void HotkeyWiring::set_pause_hotkeys_in_games(bool on)
{
    app_.settings->set_value(QStringLiteral("pause_hotkeys_in_games"), on);
    log_info(on ? "已开启玩游戏时暂停热键" : "已关闭玩游戏时暂停热键", "Hotkey");
    // Reads the value just saved, so the setting must be written first.
    apply_game_mode_setting();
}

// May be called repeatedly: the monitor ignores a second start or stop apart from a new test.
// Stopping while a game is in front emits changed(false), which lifts the game pause through
// on_game_mode_changed().
void HotkeyWiring::apply_game_mode_setting()
{
    if (app_.settings->pause_hotkeys_in_games())
        game_mode_->start();
    else
        game_mode_->stop();
}

void HotkeyWiring::on_game_mode_changed(bool game_in_front)
{
    log_info(game_in_front ? "游戏在前台，暂停全局热键" : "游戏已不在前台，恢复全局热键", "Hotkey");
    app_.shortcuts->set_game_paused(game_in_front);
}

// The stop can still emit changed(false) and so reach the shortcut manager, which must exist at
// this point.
void HotkeyWiring::stop_game_mode()
{
    game_mode_->stop();
}

} // namespace velqa
