#pragma once
// What the parts of the manage dialog share. The dialog owns one and hands it by reference to
// every part it makes, beside the few parts made before it that the part calls, so that no part
// sees the dialog or the other parts: the store, the dialog as the parent of the parts' menus,
// messages and pins, and the selection the lists and forms follow. What a part asks of the dialog
// itself, and a hand-over to a form (the lists open one, a form opens another), goes through
// ManageFrame. GUI thread.

#include "ui/i18n.h"

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace velqa::clipboard {

class ClipboardManager;

// The dialog's texts, whichever part shows them, are translated in the dialog's one context.
inline QString manage_tr(const char* source_text)
{
    return velqa::tr(source_text, "ManageDialog");
}

// The widgets of a form about to go: no late signal of theirs reaches a handler, and the form holds
// them no more.
template <typename... Widgets> void forget_widgets(QPointer<Widgets>&... widgets)
{
    ((widgets ? void(widgets->blockSignals(true)) : void()), ...);
    (widgets.clear(), ...);
}

// What the dialog shows now.
struct ManageSelection {
    // The group whose items the middle column lists.
    std::optional<qint64> current_group;
    // The group whose form the detail column shows.
    std::optional<qint64> detail_group;
    // The item whose form the detail column shows.
    std::optional<qint64> detail_item;
    // "content", "group" or "import_export": what the detail column holds.
    QString detail_mode = QStringLiteral("content");
    // The form of a group not yet created is shown: no group row is current.
    bool new_group = false;
    // The hidden dialog gave back its rows, thumbnails and detail widgets.
    bool released = false;
};

// What a part asks of the dialog itself: a form shown in the detail column, the column emptied of
// every part's widgets, and the history window told what changed in the store.
class ManageFrame {
  public:
    // The form of group_id, or of a group not yet created.
    virtual void show_group_form(std::optional<qint64> group_id) = 0;
    // The form of item_id, or the add form of the current group.
    virtual void show_content_form(std::optional<qint64> item_id) = 0;
    // Every form and page forgets its widgets, which go with the detail column's content.
    virtual void clear_detail() = 0;
    // The groups changed: their names, order, types or number.
    virtual void announce_group_added() = 0;
    // The items of group_id changed (0: of no group).
    virtual void announce_content_added(qint64 group_id) = 0;
    // Something the history window shows changed; said after the more precise ones.
    virtual void announce_data_changed() = 0;

  protected:
    ~ManageFrame() = default;
};

struct ManageContext {
    ManageContext(ClipboardManager* store, QWidget& window, ManageFrame& frame)
        : store(store), window(window), frame(frame)
    {
    }
    ManageContext(const ManageContext&) = delete;
    ManageContext& operator=(const ManageContext&) = delete;

    ClipboardManager* const store;
    // The dialog: the parent of the parts' widgets, menus, messages and pins.
    QWidget& window;
    ManageFrame& frame;
    ManageSelection selection;
};

} // namespace velqa::clipboard
