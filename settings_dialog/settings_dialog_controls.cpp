// The control registries: pages bind their controls by settings key or control name, and the
// load, save and reset routines find them when they run, so a page not built yet or a destroyed
// control is simply not found.
#include "settings_dialog/settings_dialog.h"

#include "input/editors/mouse_binding_editor.h"

#include "input/editors/hotkey_editor.h"
#include "input/inapp_binding_text.h"
#include "settings/input_constants.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_page_kit.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/switch_button.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace velqa {

namespace {

void add_items(QComboBox* combo, const std::vector<ComboItem>& items)
{
    for (const ComboItem& item : items)
        combo->addItem(item.label, item.data);
}

} // namespace

bool contains_any(const QSet<QString>& set, const QStringList& list)
{
    return std::any_of(list.begin(), list.end(), [&set](const QString& name) { return set.contains(name); });
}

QComboBox* SettingsDialog::bind_combo_box(SettingCard* card, const QString& key, const std::vector<ComboItem>& items,
                                          const std::optional<QVariant>& value, bool resettable)
{
    auto* combo = new ComboBox(card);
    add_items(combo, items);
    const QVariant shown = value ? *value : settings->value(key);
    int index = index_of_data(combo, shown);
    if (index < 0)
        index = index_of_data(combo, settings->defaults().value(key));
    combo->setCurrentIndex(std::max(0, index));
    bind_control(key, combo, ControlAdapter::combo_key, resettable);
    card->addWidget(combo);
    return combo;
}

SwitchSettingCard* SettingsDialog::add_switch_card(SettingCardGroup* group, const IconArg& icon, const char* title,
                                                   const char* content, const QString& key)
{
    auto* card = new SwitchSettingCard(resolve_icon(icon), settings_tr(title),
                                       content ? settings_tr(content) : QString(), group);
    card->setChecked(settings->value(key).toBool());
    bind_control(key, card);
    group->addSettingCard(card);
    return card;
}

void SettingsDialog::register_named_control(const QString& name, QWidget* control)
{
    named_controls[name] = control;
}

void SettingsDialog::bind_control(const QString& key, QWidget* control, ControlAdapter adapter, bool resettable)
{
    bind_setting(by_key(key, adapter, resettable), control);
}

QWidget* SettingsDialog::bound_widget(const QString& name) const
{
    for (const SettingBinding& binding : setting_bindings) {
        if (binding.name == name)
            return binding.control.data();
    }
    return nullptr;
}

QObject* SettingsDialog::named_control(const QString& name) const
{
    const auto it = named_controls.constFind(name);
    return it == named_controls.cend() ? nullptr : it->data();
}

bool SettingsDialog::has_named_control(const QString& name) const
{
    return named_control(name) != nullptr;
}

QComboBox* SettingsDialog::combo_control(const QString& name) const
{
    return qobject_cast<QComboBox*>(named_control(name));
}

QSpinBox* SettingsDialog::spin_control(const QString& name) const
{
    return qobject_cast<QSpinBox*>(named_control(name));
}

ValueSlider* SettingsDialog::slider_control(const QString& name) const
{
    return qobject_cast<ValueSlider*>(named_control(name));
}

bool SettingsDialog::toggle_state(const QWidget* widget)
{
    return setting_of(ControlAdapter::toggle, widget).toBool();
}

void SettingsDialog::set_toggle_checked(QWidget* widget, bool checked)
{
    show_setting(ControlAdapter::toggle, widget, checked);
}

QString SettingsDialog::control_text(const QWidget* widget)
{
    return setting_of(ControlAdapter::text, widget).toString();
}

void SettingsDialog::set_control_text(QWidget* widget, const QString& text)
{
    show_setting(ControlAdapter::text, widget, text);
}

} // namespace velqa
