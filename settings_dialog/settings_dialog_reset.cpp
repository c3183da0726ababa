// "Reset This Page": the defaults of the shown page go into its controls and working copies,
// and the save that follows at once writes what now differs. Nothing here writes a setting or
// reaches another part of the program; controls not built yet keep their state.
#include "settings_dialog/settings_dialog.h"

#include "core/global_constants.h"
#include "input/editors/hotkey_editor.h"
#include "save/file_naming.h"
#include "settings/action_tables.h"
#include "settings/color_formats.h"
#include "settings/hotkey_slots.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>

namespace velqa {

void SettingsDialog::confirm_reset_current_page()
{
    if (!StandardDialog::askYesNo(
            this, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Reset This Page")),
            settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Restore the default settings of this page?"))))
        return;
    reset_current_page();
    flush_pending_save();
}

void SettingsDialog::reset_current_page()
{
    const PageContext::Loading loading(*context_);
    const QWidget* page = pages->currentWidget();
    reset_setting_bindings(page);
}

} // namespace velqa
