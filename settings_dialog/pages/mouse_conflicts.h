#pragma once
// The conflicts of the mouse shortcuts now shown: one mouse input bound to two actions of one
// window, counting the window's in-app shortcuts bound to a middle click, and the message that
// lists them. The save refuses an edit that adds one. GUI thread only.

#include "settings_dialog/page_context.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace velqa {

// One binding used by more than one action of one shortcut group: the actions' labels, the
// binding as shown and the group's title.
struct ShortcutConflict {
    QStringList labels;
    QString binding;
    QString section;
    bool operator==(const ShortcutConflict&) const = default;
};
using MouseConflict = ShortcutConflict;

// Lower case, no empty parts, "mousemiddle" read as "middle"; modifiers keep their order.
QString normalize_mouse_binding(const QString& text);
QString mouse_binding_display_text(const QString& text);
std::vector<MouseConflict> find_mouse_conflicts(const PageContext* context);
QString mouse_conflict_message(const PageContext* context,
                               const std::optional<std::vector<MouseConflict>>& conflicts = std::nullopt);

// The mouse page's check, run before any write of every save: a changed mouse binding or middle-click
// in-app key that adds a conflict to the ones already stored is refused with all the others of
// its save, put back to what is stored, and named in a message. It writes nothing itself.
class MouseConflictCheck : public SettingsPage {
  public:
    MouseConflictCheck(PageContext* context, QWidget* anchor);

    // The conflicts of the bindings now shown; replaceable, so a test can count the looks.
    std::function<std::vector<ShortcutConflict>()> collect;

    const QWidget* anchor() const override;
    QString save_name() const override { return QStringLiteral("mouse_conflict_check"); }
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

  private:
    using Edits = std::vector<std::pair<QString, QString>>;
    // Shows the stored bindings in the edited controls, or the edits again.
    void put_back(const Edits& mouse_edits, const Edits& inapp_edits, bool stored);
    void tell(const std::vector<ShortcutConflict>& conflicts);

    QPointer<PageContext> context_;
    QPointer<QWidget> anchor_;
};

} // namespace velqa
