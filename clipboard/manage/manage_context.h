#pragma once
// What the parts of the manage dialog share. The dialog owns one and hands it by reference to
// every part it makes, so that no part sees the dialog: the store, the dialog as the parent of
// the parts' menus, messages and pins, the selection the lists and forms follow, and the parts
// themselves, so that one part can hand over to another (the lists open a form, a form fills the
// lists again). What a part asks of the dialog itself goes through ManageFrame. GUI thread.

#include "ui/i18n.h"

#include <QPointer>
#include <QString>

#include <optional>

class QWidget;

namespace velqa::clipboard {

class ClipboardManager;
class ManageContentForm;
class ManageDetailPane;
class ManageGroupFields;
class ManageGroupForm;
class ManageGroupList;
class ManageFileForm;
class ManageImageForm;
class ManageImportExport;
class ManageItemList;
class ManageLists;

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

// What a part asks of the dialog itself: its detail column emptied of every part's widgets, and
// the history window told what changed in the store.
class ManageFrame {
  public:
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

    // The parts, made by the dialog in this order and owned by it; all set before any is used.
    ManageGroupList* groups = nullptr;
    ManageItemList* items = nullptr;
    ManageImportExport* import_export = nullptr;
    ManageImageForm* image_form = nullptr;
    ManageFileForm* file_form = nullptr;
    ManageGroupFields* group_fields = nullptr;
    ManageDetailPane* detail = nullptr;
    ManageLists* lists = nullptr;
    ManageGroupForm* group_form = nullptr;
    ManageContentForm* content_form = nullptr;
};

} // namespace velqa::clipboard
