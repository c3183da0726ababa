#pragma once
// The hotkey page's in-app shortcuts as one part of that page: one key editor per shortcut id of
// every window. It shows the stored bindings (the bare Esc key and a binding the mouse page shows
// as empty), writes them back when any differs, and reports nothing changed when none does. GUI
// thread only.

#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QStringList>

#include <vector>

class QLineEdit;

namespace velqa {

class PageContext;

struct InAppEditor {
    QString id;
    QPointer<QLineEdit> editor;
};

class InAppKeyEditors : public SettingsPage {
  public:
    explicit InAppKeyEditors(QWidget* anchor);

    void add(const QString& id, QLineEdit* editor);
    QLineEdit* editor(const QString& id) const;
    const std::vector<InAppEditor>& entries() const;
    // The name the save cycle compares and reports for a shortcut id.
    static QString name_of(const QString& id);

    const QWidget* anchor() const override;
    QString save_name() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;
    // The shortcut id of an editor's name.
    QString setting_of_name(const QString& name) const override;
    const QWidget* control_of_name(const QString& name) const override;

  private:
    QStringList stored_bindings(const ToolSettingsManager& store) const;

    QPointer<QWidget> anchor_;
    std::vector<InAppEditor> entries_;
};

// Whether an in-app editor shows nothing for a stored binding that lives elsewhere: the pin
// window's reset bound to a middle click belongs to the mouse page's editor. The save and the
// page reset leave such a binding unwritten while its key editor is empty.
bool inapp_binding_shown_elsewhere(const QString& id, const QString& stored_binding);
// The text an in-app editor shows for a stored binding: empty for the bare Esc key and for a
// binding shown elsewhere.
QString inapp_editor_text(const QString& id, const QString& binding);
// The in-app key editor of a shortcut id on the built hotkey page, or null.
QLineEdit* inapp_editor(const PageContext* context, const QString& id);
// The in-app key editors of the built hotkey page, in page order; none before it is built.
const std::vector<InAppEditor>& inapp_entries(const PageContext* context);
// Whether the dialog's last save wrote an in-app shortcut: what open pins read again.
bool inapp_shortcuts_applied(const PageContext* context);

} // namespace velqa
