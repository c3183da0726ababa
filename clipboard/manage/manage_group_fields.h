#pragma once
// The fields of the manage dialog's group form: the name with its icon preview, the four type
// cards, the filter of a filter group (content type and source app) and the icon picker, whose
// default icon follows the chosen type. The fields are built into the dialog's detail column and
// go with that column's next form. GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/manage/group_icon_picker.h"
#include "clipboard/manage/option_card.h"
#include "ui/kit/inputs.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QButtonGroup;
class QVBoxLayout;
class QWidget;

namespace velqa::clipboard {

class ClipboardManager;

class ManageGroupFields : public QObject {
    Q_OBJECT
  public:
    explicit ManageGroupFields(ClipboardManager* store, QObject* parent);

    // Adds the fields to layout as children of page; the filter card only when filter_allowed.
    void build(QWidget* page, QVBoxLayout* layout, const QString& name, const QString& icon, int group_type,
               bool filter_allowed, const std::optional<FilterRule>& rule);
    // The fields are about to go: their late signals are not heard.
    void forget_form();
    bool built() const { return type_cards_[1] != nullptr; }

    // 0 ordinary, 1 quick launch, 2 hidden, 3 filter: the checked card's.
    int current_group_type() const;
    // The filter of a filter group; none for another type.
    std::optional<FilterRule> current_filter_rule() const;
    // The first grapheme typed into the icon field, empty when none.
    QString typed_icon() const;
    void apply_theme();

    LineEdit* name_edit() const { return name_edit_; }
    GroupIconPicker* icon_picker() const { return icon_picker_; }
    OptionCard* type_card(int group_type) const { return type_cards_[group_type]; }
    ComboBox* content_type_combo() const { return content_type_combo_; }
    ComboBox* source_app_combo() const { return source_app_combo_; }

  signals:
    // The type or the filter changed; the icon already follows it.
    void type_changed();

  private:
    void build_filter_section(QWidget* page, const FilterRule& rule, int generation);
    void on_type_changed(bool on, int generation);

    ClipboardManager* store_;
    // Counts the forms built, so a late signal of an earlier form is known as such.
    int generation_ = 0;
    QPointer<LineEdit> name_edit_;
    QPointer<GroupIconPicker> icon_picker_;
    QPointer<OptionCard> type_cards_[4];
    QPointer<QButtonGroup> type_group_;
    QPointer<QWidget> filter_section_;
    QPointer<ComboBox> content_type_combo_;
    QPointer<ComboBox> source_app_combo_;
};

} // namespace velqa::clipboard
