// The one place the window and the tests read and set a control's value by kind, through the
// control adapters of setting_binding.h.
#include "settings_dialog/settings_dialog.h"

#include <algorithm>

namespace velqa {

bool contains_any(const QSet<QString>& set, const QStringList& list)
{
    return std::any_of(list.begin(), list.end(), [&set](const QString& name) { return set.contains(name); });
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
