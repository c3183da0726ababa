#pragma once
// The one window in which the user organises the clipboard history into groups: the group list
// in the sidebar, the items of the current group in the middle column and the detail column on
// the right. It reaches the store only through the facade it was made on, follows the kit's
// light or dark theme and the dialog scale, and gives back its item rows, thumbnails and detail
// widgets whenever it is hidden. One instance per process, made on first use, without parent.
// The dialog keeps the frame, the detail column and the wiring; each list, form and page is a
// part that builds and owns its widgets and state.
//
// GUI thread only.

#include "clipboard/kind_info.h"
#include "clipboard/manage/group_icon_picker.h"
#include "clipboard/manage/option_card.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/frameless_window.h"
#include "ui/kit/inputs.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_theme_tokens.h"

#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class QAction;
class QButtonGroup;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace velqa {
class ComboBox;
class LineEdit;
class PushButton;
class PrimaryPushButton;
class TransparentPushButton;
class ToolSettingsManager;
} // namespace velqa

namespace velqa::clipboard {

class ClipboardManager;
struct ClipboardGroup;
struct ClipboardItem;
struct FilterRule;
class GroupIconPicker;
class ManageGroupFields;
class ManageGroupList;
class ManageFileForm;
class ManageImageForm;
class ManageImportExport;
class ManageItemList;
class OptionCard;
class ReorderListView;

using Translator = std::function<QString(const char* source_text)>;

// The question asked before a group is deleted, each sentence translated on its own.
QString delete_group_confirmation_text(const Translator& translate);
// Creates "Favorites" and "Image" the first time clipboard history runs on a store without
// groups; a store that already has groups only gets the flag set.
void seed_starter_groups(ClipboardManager& manager, ToolSettingsManager& settings, const Translator& translate);
// A label in the dialog's text style: size in design pixels, caption its secondary colour, extra
// further style rules.
QLabel* make_styled_label(QWidget* parent, int size, bool caption, const QString& extra = {}, bool bold = false);

class ManageDialog : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    explicit ManageDialog(ClipboardManager* store, QWidget* parent = nullptr);
    ~ManageDialog() override;

    static ManageDialog* instance(ClipboardManager* store = nullptr);
    static ManageDialog* existing_instance();
    // True when the dialog was visible; it is hidden and deleted later.
    static bool destroy_instance();

    ClipboardManager* store() const { return store_; }

    void show_and_raise();
    void fit_to_screen(const QSize& available);
    void navigate(bool content);
    void navigate_to(const QString& key);
    void open_at_group(qint64 group_id);
    void open_at_item(qint64 item_id, std::optional<qint64> group_id);
    void reload_after_change(std::optional<qint64> deleted_group_id);
    void select_group(std::optional<qint64> group_id);
    void clear_detail_layout();
    void set_footer_buttons(const std::optional<QString>& save_text, bool show_delete);
    void apply_theme(const UIThemeTokens& tokens);
    std::optional<ClipboardGroup> current_group_info() const;
    static std::optional<QString> trimmed_or_none(const QString& text);
    static QString tr_text(const char* source_text);

    // The lists and actions.
    void refresh_groups();
    void refresh_contents();
    bool can_move_item_to_group(qint64 item_id, std::optional<qint64> group_id) const;
    void move_item_to_group(qint64 item_id, qint64 group_id);
    void show_group_menu(const QPoint& position);
    void show_item_menu(const QPoint& position);
    void delete_group(qint64 group_id);
    void delete_current();
    void on_group_moved(qint64 group_id, std::optional<qint64> before_id, std::optional<qint64> after_id);
    void on_item_moved(qint64 item_id, std::optional<qint64> before_id, std::optional<qint64> after_id);
    void open_item(qint64 item_id);
    // The detail column for an item: its created time and the footer's Pin to Screen and Delete.
    void show_edit_content_form(qint64 item_id);
    // The detail column's default state: no item chosen; a filter group shows its own form.
    void show_add_content_form();

    // The group form.
    void show_create_group_form();
    void show_edit_group_form(qint64 group_id);
    // The save and the header follow the type and filter the fields now hold.
    void on_group_type_changed();
    void update_group_form_header();
    void save_group_form();
    void on_save_clicked();

    // The text and link forms.
    void save_content();
    void save_text_content();
    void on_kind_changed(const QString& key);
    void save_image_edit(const ClipboardItem& item);

    // The file form.
    void save_file_content();

    void after_content_saved(const QString& action, std::optional<qint64> item_id);
    // A new image the image form saved now stands in group_id.
    void after_image_saved(qint64 item_id, qint64 group_id);
    void show_save_error(const QString& error);
    LineEdit* title_edit() const { return title_edit_; }
    TextEdit* content_edit() const { return content_edit_; }

    // The Import/Export page: CSV export of the text saved in groups and its import.
    void show_import_export_page();

    // State, read by the history window's wiring and by tests.
    std::optional<qint64> current_group() const { return current_group_; }
    std::optional<qint64> detail_item() const { return detail_item_; }
    std::optional<qint64> detail_group() const { return detail_group_; }
    const QString& detail_mode() const { return detail_mode_; }
    bool released() const { return released_; }
    int form_generation() const { return form_generation_; }
    // The parts: the sidebar's group list, the middle column's item list, the Import/Export page,
    // the image forms, the file form and the group form's fields.
    ManageGroupList* groups() const { return groups_; }
    ManageItemList* items() const { return items_; }
    ManageImportExport* import_export() const { return import_export_; }
    ManageImageForm* image_form() const { return image_form_; }
    ManageFileForm* file_form() const { return file_form_; }
    ManageGroupFields* group_fields() const { return group_fields_; }
    QLabel* content_title_label() const;
    QLabel* detail_title_label() const { return detail_title_label_; }
    QLabel* created_time_label() const { return created_time_label_; }
    QPushButton* pin_button() const;
    QPushButton* delete_button() const;
    QPushButton* save_button() const;
    LineEdit* group_name_edit() const;
    QLabel* detail_note_label() const { return detail_note_label_; }
    bool new_group_flag() const { return new_group_flag_; }
    QVBoxLayout* detail_layout() const { return detail_layout_; }
    QWidget* panel() const { return panel_; }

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
    void build_ui();
    QWidget* create_detail_column();
    void connect_widgets();
    void apply_theme_to_children();
    void make_buttons_non_default();
    void finish_detail_pane();
    void release_caches();
    void reload_if_released();
    void select_group_row(qint64 group_id);
    void show_message(const char* title, const char* text);
    QMenu* make_menu(QWidget* parent) const;
    void leave_new_group_state();
    void build_kind_selector(bool launch);
    void build_text_fields(const QString& title_placeholder, const QString& title, const QString& content,
                           const QString& content_placeholder);

    ClipboardManager* store_ = nullptr;
    QString detail_mode_ = QStringLiteral("content");
    std::optional<qint64> current_group_;
    std::optional<qint64> detail_group_;
    std::optional<qint64> detail_item_;

    ManageGroupList* groups_ = nullptr;
    ManageItemList* items_ = nullptr;
    ManageImportExport* import_export_ = nullptr;
    ManageImageForm* image_form_ = nullptr;
    ManageFileForm* file_form_ = nullptr;
    ManageGroupFields* group_fields_ = nullptr;
    QWidget* panel_ = nullptr;
    QFrame* divider_ = nullptr;
    QWidget* detail_column_ = nullptr;

    QLabel* detail_title_label_ = nullptr;
    QLabel* detail_note_label_ = nullptr;
    QWidget* detail_content_ = nullptr;
    QVBoxLayout* detail_layout_ = nullptr;
    QLabel* created_time_label_ = nullptr;
    PushButton* pin_button_ = nullptr;
    PushButton* delete_button_ = nullptr;
    PrimaryPushButton* save_button_ = nullptr;

    // Widgets of the form shown now, owned by the detail pane.
    QPointer<LineEdit> title_edit_;
    QPointer<TextEdit> content_edit_;
    QString content_kind_ = content_kind_name(ContentKind::Text); // the add form's segment key

    int form_generation_ = 0;
    bool released_ = false;
    QSize last_automatic_size_;
    bool automatic_size_recorded_ = false;
    bool new_group_flag_ = false;
};

} // namespace velqa::clipboard
