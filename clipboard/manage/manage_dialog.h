#pragma once
// The one window in which the user organises the clipboard history into groups: the group list
// in the sidebar, the items of the current group in the middle column and the detail column on
// the right. It reaches the store only through the facade it was made on, follows the kit's
// light or dark theme and the dialog scale, and gives back its item rows, thumbnails and detail
// widgets whenever it is hidden. One instance per process, made on first use, without parent.
//
// The dialog is a frame over parts: it owns them, makes each over one ManageContext (the store,
// the dialog, the selection) and the parts made before it that it calls, wires their widgets to
// one another and answers ManageFrame, what a part asks of the dialog itself, a hand-over to a
// form among it. The lists' actions are ManageLists', the forms ManageContentForm's and
// ManageGroupForm's, the detail column ManageDetailPane's; each brings its own widgets and state.
//
// GUI thread only.

#include "clipboard/manage/manage_context.h"
#include "clipboard/manage/manage_dialog_sizing.h"
#include "ui/kit/frameless_window.h"
#include "ui/ui_theme_tokens.h"

#include <QString>

#include <memory>
#include <optional>

class QFrame;

namespace velqa::clipboard {

class ClipboardManager;
class ManageContentForm;
class ManageDetailPane;
class ManageFileForm;
class ManageGroupFields;
class ManageGroupForm;
class ManageGroupList;
class ManageImageForm;
class ManageImportExport;
class ManageItemList;
class ManageLists;

// The dialog's parts in the order it makes them, each over the ones before it that it calls;
// owned by the dialog. Only the dialog's own callers read them (the tests): no part takes them.
struct ManageParts {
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

class ManageDialog : public FrostedFramelessDialog, private ManageFrame {
    Q_OBJECT
  public:
    explicit ManageDialog(ClipboardManager* store, QWidget* parent = nullptr);
    ~ManageDialog() override;

    static ManageDialog* instance(ClipboardManager* store = nullptr);
    static ManageDialog* existing_instance();
    // True when the dialog was visible; it is hidden and deleted later.
    static bool destroy_instance();

    ClipboardManager* store() const { return context_.store; }

    void show_and_raise();
    // content: the add form of the current group, else the new group's form.
    void navigate(bool content);
    void open_at_group(qint64 group_id);
    void open_at_item(qint64 item_id, std::optional<qint64> group_id);
    // The store changed behind the dialog (deleted_group_id went): the lists and the form again.
    void reload_after_change(std::optional<qint64> deleted_group_id);

    // What the parts share, and the parts; read by tests.
    ManageContext& context() { return context_; }
    const ManageParts& parts() const { return parts_; }
    ManageWindowSizing& sizing() { return sizing_; }

  signals:
    void group_added();
    void content_added(qint64 group_id);
    void data_changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void show_group_form(std::optional<qint64> group_id) override;
    void show_content_form(std::optional<qint64> item_id) override;
    void clear_detail() override;
    void announce_group_added() override;
    void announce_content_added(qint64 group_id) override;
    void announce_data_changed() override;

    // "group", "import_export", else the add form.
    void navigate_to(const QString& key);
    void build_parts();
    void build_ui();
    void connect_lists();
    void connect_forms();
    void apply_theme(const UIThemeTokens& tokens);
    void show_import_export_page();
    void release_caches();
    void reload_if_released();

    ManageContext context_;
    ManageParts parts_;
    ManageWindowSizing sizing_;
    std::unique_ptr<ManageDetailPane> detail_;
    std::unique_ptr<ManageLists> lists_;
    std::unique_ptr<ManageGroupForm> group_form_;
    std::unique_ptr<ManageContentForm> content_form_;
    QWidget* panel_ = nullptr;
    QFrame* divider_ = nullptr;
};

} // namespace velqa::clipboard
