// The save routine: writes back exactly the changed names of one commit, each binding and part
// in the row of the save order that names it, and records what it acted on for the effects that
// subscribe to settings_applied.
#include "settings_dialog/settings_dialog.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "input/editors/hotkey_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "input/inapp_binding_text.h"
#include "settings/color_formats.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/save_writers.h"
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

// What the log calls a name a save wrote: the setting it stands for, where a control or a part
// names it otherwise ("_dialog_scale_combo" writes "dialog_scale_percent").
QString setting_name(const std::vector<SaveWriter>& writers, const QString& name)
{
    for (const SaveWriter& writer : writers) {
        if (writer.binding && writer.binding->name == name && !writer.binding->key.isEmpty())
            return writer.binding->key;
        if (writer.part)
            if (const QString setting = writer.part->setting_of_name(name); !setting.isEmpty())
                return setting;
    }
    return name;
}

} // namespace

void SettingsDialog::save_all(QSet<QString>& changed)
{
    dialog_scale_changed = false;
    language_changed = false;

    QString language_to_switch_to;
    const SaveContext context{*settings, this, language_changed, dialog_scale_changed, language_to_switch_to};
    const std::vector<SaveWriter> writers = save_writers(*context_);
    for (const SaveWriter& writer : writers) {
        if (writer.part) {
            // What a part refuses or finds unchanged reaches no later write and is not reported.
            if (writer.part->anchor())
                changed.subtract(writer.part->apply(*settings, changed));
            continue;
        }
        const SettingBinding& binding = *writer.binding;
        if (!binding.control || !changed.contains(binding.name))
            continue;
        const QVariant value = setting_of(binding.adapter, binding.control);
        if (binding.write)
            binding.write(context, value);
        else
            settings->set_value(binding.key, value);
    }

    // Its listeners (the tray, the clipboard windows, the translation windows) read the rest of
    // the save as it is now stored.
    if (!language_to_switch_to.isEmpty())
        set_language(language_to_switch_to);

    applied_keys = changed;
    reported_names.clear();
    for (const QString& name : changed)
        reported_names.append(setting_name(writers, name));
    std::sort(reported_names.begin(), reported_names.end());
}

void SettingsDialog::report_save(bool written)
{
    if (reported_names.isEmpty())
        return;
    const QString names = reported_names.join(QStringLiteral(", "));
    // Only what reached the file is saved; the store said why it could not be written.
    if (written)
        log_info({"设置已保存: {keys}", {{"keys", names}}}, kTag);
    else
        log_warning({"设置未能写入文件，关闭程序后将丢失: {keys}", {{"keys", names}}}, kTag);
}

} // namespace velqa
