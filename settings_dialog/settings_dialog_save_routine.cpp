// The save routine: writes back exactly the changed names of one commit in the fixed order of
// its steps (the pages' bound settings join it at their step), and records what it acted on for
// the effects that subscribe to settings_applied.
#include "settings_dialog/settings_dialog.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "input/editors/hotkey_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "input/inapp_binding_text.h"
#include "settings/color_formats.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("Settings");

} // namespace

void SettingsDialog::save_all(QSet<QString>& changed)
{
    dialog_scale_changed = false;
    language_changed = false;

    save_setting_step(SaveStep::shortcut_conflicts, changed);
    save_setting_step(SaveStep::global_hotkeys, changed);
    save_setting_step(SaveStep::bound_keys, changed);

    save_setting_step(SaveStep::capture_tools, changed);
    save_setting_step(SaveStep::logging, changed);
    save_setting_step(SaveStep::log_retention, changed);
    save_setting_step(SaveStep::log_folder, changed);
    save_setting_step(SaveStep::saving, changed);
    save_setting_step(SaveStep::recognition, changed);
    save_setting_step(SaveStep::recognition_result, changed);
    save_setting_step(SaveStep::translation, changed);
    save_setting_step(SaveStep::start_at_sign_in, changed);
    save_setting_step(SaveStep::other, changed);
    save_setting_step(SaveStep::reading_voice, changed);

    save_setting_step(SaveStep::language, changed);
    save_setting_step(SaveStep::clipboard, changed);
    save_setting_step(SaveStep::inapp_shortcuts, changed);
    save_setting_step(SaveStep::tail, changed);
    // The theme goes first: a changed number of the look re-sends the theme as it always has.
    save_setting_step(SaveStep::clipboard_theme, changed);
    save_setting_step(SaveStep::clipboard_look, changed);
    save_setting_step(SaveStep::interface_look, changed);
    save_setting_step(SaveStep::look_colors, changed);
    save_setting_step(SaveStep::selection_look, changed);
    save_setting_step(SaveStep::appearance, changed);

    applied_keys = changed;
    if (!changed.isEmpty()) {
        // The settings as the settings file names them, not the controls that showed them.
        const QSet<QString> saved = applied_settings();
        QStringList keys(saved.begin(), saved.end());
        std::sort(keys.begin(), keys.end());
        log_info({"设置已保存: {keys}", {{"keys", keys.join(QStringLiteral(", "))}}}, kTag);
    }
}

} // namespace velqa
