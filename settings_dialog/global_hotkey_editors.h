#pragma once
// The hotkey page's system-wide hotkeys as one part of that page: five functions with four slot
// editors each. It shows the stored bindings, hands the save what the editors hold, writes a
// function's slots only when they differ from the stored ones, and refuses an unfinished chord,
// a duplicate or a binding the system will not give, each of which keeps its stored slot. GUI
// thread only.

#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QStringList>

#include <vector>

namespace velqa {

class HotkeyEdit;

struct GlobalHotkeyRow {
    QString function;
    QString base_name;
};
// The five global-hotkey functions with their editors' base names, in the hotkey page's order.
const std::vector<GlobalHotkeyRow>& global_hotkey_rows();
// The four object names of a global-hotkey function's editors.
QStringList hotkey_editor_names(const QString& base_name);
// Whether a save that applied these names changed a system-wide binding: a global hotkey or a
// quick-capture mouse binding, both registered with the system.
bool hotkeys_applied(const QSet<QString>& applied);

class GlobalHotkeyEditors : public SettingsPage {
  public:
    explicit GlobalHotkeyEditors(QWidget* anchor);

    // Takes one function's editors, in slot order; they are named as global_hotkey_rows says.
    void add_row(const QString& function, const std::vector<HotkeyEdit*>& editors);
    // Every live editor, in page order.
    std::vector<HotkeyEdit*> editors() const;
    // The function and slot of an editor; found false for another editor.
    struct Place {
        bool found = false;
        QString function;
        int slot = 0;
    };
    Place place_of(const HotkeyEdit* editor) const;
    // The texts a function's editors hold now, saved or not.
    QStringList shown_bindings(const QString& function) const;

    const QWidget* anchor() const override;
    QString save_name() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

  private:
    struct Row {
        QString function;
        std::vector<QPointer<HotkeyEdit>> editors;
    };
    bool apply_row(ToolSettingsManager& store, const Row& row);
    QStringList names() const;

    QPointer<QWidget> anchor_;
    std::vector<Row> rows_;
};

} // namespace velqa
