// Loading the controls from the settings store: the controls bound by key, the hotkey and in-app
// key editors, the named controls not yet bound by their page in one ordered table, the settings
// the pages bound, and the appearance controls from a value reader. Loading writes nothing and
// blocks no signals.
#include "settings_dialog/settings_dialog.h"

#include "input/editors/mouse_binding_editor.h"

#include "core/global_constants.h"
#include "input/editors/hotkey_editor.h"
#include "input/inapp_binding_text.h"
#include "save/file_naming.h"
#include "settings/color_formats.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/inputs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

namespace velqa {

namespace {

using Reader = QVariant (*)(const ToolSettingsManager&);

struct LoadRow {
    const char* name;
    ControlAdapter kind;
    Reader read;
};

#define VELQA_TYPED(getter) [](const ToolSettingsManager& s) -> QVariant { return QVariant::fromValue(s.getter()); }

// The named controls in load order. Rows whose control is not built are skipped.
const std::vector<LoadRow>& load_rows()
{
    static const std::vector<LoadRow> rows{
        {"autostart_toggle", ControlAdapter::toggle, VELQA_TYPED(autostart_enabled)},
        {"run_as_admin_toggle", ControlAdapter::toggle, VELQA_TYPED(run_as_admin)},
    };
    return rows;
}

#undef VELQA_TYPED

// The truth of a stored value: a text is false when empty, "0" or "false" in any case.
bool truth_of(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        return !(text.isEmpty() || text == QLatin1String("0") ||
                 text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
    }
    return value.toBool();
}

} // namespace

QString inapp_editor_text(const QString& id, const QString& binding)
{
    if (inapp_binding_shown_elsewhere(id, binding))
        return {};
    return is_escape_key_text(binding) ? QString() : binding;
}

void SettingsDialog::load_settings()
{
    ++loading_depth;
    struct Lower {
        int& depth;
        ~Lower() { --depth; }
    } lower{loading_depth};

    load_bound_controls(false, QString(), std::nullopt);

    for (const GlobalHotkeyRow& row : global_hotkey_rows()) {
        const QStringList names = hotkey_editor_names(row.base_name);
        QList<HotkeyEdit*> editors;
        bool any = false;
        for (const QString& name : names) {
            editors << qobject_cast<HotkeyEdit*>(named_control(name));
            any = any || editors.back();
        }
        if (!any)
            continue;
        const QStringList stored = settings->global_hotkeys(row.function);
        for (int i = 0; i < editors.size() && i < stored.size(); ++i) {
            if (editors[i])
                editors[i]->setText(stored[i]);
        }
    }

    for (const InAppEditor& entry : inapp_editors) {
        if (entry.editor)
            entry.editor->setText(inapp_editor_text(entry.id, settings->inapp_shortcut(entry.id)));
    }

    for (const LoadRow& row : load_rows()) {
        QWidget* control = qobject_cast<QWidget*>(named_control(QString::fromLatin1(row.name)));
        if (!control)
            continue;
        // A live sign-in start switch shows the system's own state in the toggle.
        if (startup_task_switch && qstrcmp(row.name, "autostart_toggle") == 0)
            continue;
        show_setting(row.kind, control, row.read(*settings));
    }

    load_setting_bindings();

    if (refresh_ocr_engine_combo && has_named_control(QStringLiteral("ocr_engine_combo")))
        refresh_ocr_engine_combo(settings->ocr_engine(), settings->ppocr_model());
    update_screen_annotation_hotkey_card();

    // Only the copies a built page has taken are reloaded; the others stay unengaged.
    if (save_filename_patterns)
        save_filename_patterns = file_name_rules(*settings);
    if (magnifier_color_formats)
        magnifier_color_formats = load_color_formats(settings);

    load_appearance_controls(current_appearance_value);
    load_clipboard_page();
    load_translation_page();
}

void SettingsDialog::load_clipboard_page()
{
    const QWidget* page = pages->widget(kClipboardPage);
    for (const std::unique_ptr<SettingsPage>& part : page_parts) {
        if (page && part->anchor() && page->isAncestorOf(part->anchor()))
            part->load(*settings);
    }
    QWidget* theme_button = qobject_cast<QWidget*>(named_control(QStringLiteral("_clip_theme_btn")));
    if (!theme_button)
        return;
    clip_theme_name = settings->clipboard_theme();
    if (show_clipboard_theme_swatch)
        show_clipboard_theme_swatch(theme_button, *clip_theme_name);
}

void SettingsDialog::load_bound_controls(bool reset, const QString& prefix, const std::optional<QSet<QString>>& keys)
{
    for (const Binding& binding : bindings) {
        QWidget* control = binding.control.data();
        if (!control)
            continue;
        if (keys ? !keys->contains(binding.key) : !binding.key.startsWith(prefix))
            continue;
        const QVariant fallback = settings->defaults().value(binding.key);
        QVariant value;
        if (reset)
            value = fallback;
        else if (is_mouse_binding_key(binding.key))
            value = stored_mouse_binding(settings, binding.key);
        else
            value = settings->value(binding.key, fallback);
        if (auto* mouse = qobject_cast<MouseBindingEditor*>(control)) {
            mouse->set_binding(value.toString());
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            int index = index_of_data(combo, value);
            if (index < 0)
                index = index_of_data(combo, fallback);
            combo->setCurrentIndex(index);
        } else {
            set_toggle_checked(control, truth_of(value));
        }
    }
}

void SettingsDialog::load_appearance_controls(const ValueReader& reader)
{
    static const std::pair<const char*, const char*> combos[] = {
        {"_ui_theme_combo", "ui_theme_mode"},
        {"_ui_scale_combo", "ui_scale_percent"},
        {"_dialog_scale_combo", "dialog_scale_percent"},
        {"_selection_border_combo", "selection_border_width"},
        {"_selection_handle_combo", "selection_handle_style"},
        {"_selection_handle_size_combo", "selection_handle_size"},
    };
    for (const auto& [name, key] : combos) {
        const QVariant value = reader(QString::fromLatin1(key));
        if (QComboBox* combo = combo_control(QString::fromLatin1(name))) {
            const int index = index_of_data(combo, value);
            if (index >= 0)
                combo->setCurrentIndex(index);
        }
    }
    const auto as_color = [](const QVariant& value) {
        if (value.typeId() == QMetaType::QColor)
            return value.value<QColor>();
        if (value.typeId() == QMetaType::QString)
            return QColor(value.toString());
        return QColor();
    };
    if (auto* button = qobject_cast<QWidget*>(named_control(QStringLiteral("_theme_color_btn")))) {
        theme_color = as_color(reader(QStringLiteral("theme_color")));
        show_color_swatch(button, *theme_color);
    }
    if (auto* button = qobject_cast<QWidget*>(named_control(QStringLiteral("_mask_color_btn")))) {
        const QColor color = as_color(reader(QStringLiteral("mask_color")));
        // The store keeps red, green and blue only; the overlay adds its own alpha.
        mask_color = QColor(color.red(), color.green(), color.blue());
        show_color_swatch(button, *mask_color);
    }
}

} // namespace velqa
