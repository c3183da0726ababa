#pragma once
// Lets the user choose which special-paste options the item menu shows and in which order: one
// tab per item kind ("Text", "Files"), each a list of rows with a drag grip and a check box. It
// edits a list value only; the caller stores what an accepted dialog returns. GUI thread only.

#include "clipboard/paste/paste_options.h"
#include "ui/kit/fluent_dialog.h"

#include <QMap>
#include <QSize>

#include <optional>

class QStackedWidget;

namespace velqa {
class ReorderableRowList;
class SegmentedWidget;
class TransparentPushButton;
} // namespace velqa

namespace velqa::clipboard {

class SpecialPasteDialog : public FluentDialog {
    Q_OBJECT

  public:
    SpecialPasteDialog(const SpecialPasteList& options, QWidget* parent = nullptr);

    // Replaces every row with those of the list, normalised; the shown tab stays.
    void set_options(const SpecialPasteList& options);
    // The rows as they stand: the text rows in their order, then the file rows, normalised.
    SpecialPasteList options() const;

    SegmentedWidget* segments() const { return segments_; }
    QStackedWidget* pages() const { return pages_; }
    // The list of a kind ("text" or "file"); null for any other.
    ReorderableRowList* list_for_kind(const QString& kind) const { return lists_by_kind_.value(kind); }
    TransparentPushButton* restore_button() const { return restore_button_; }

  private:
    SegmentedWidget* segments_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QMap<QString, ReorderableRowList*> lists_by_kind_;
    TransparentPushButton* restore_button_ = nullptr;
};

// The dialog's size in pixels for a screen of that available height: 560 wide, as high as 760
// or the available height less 40, whichever is lower, never below 360 (all scaled).
QSize special_paste_dialog_size(int available_height);

// Runs the dialog modally over parent with the list; the edited list when the user pressed OK.
std::optional<SpecialPasteList> edit_special_paste_options(QWidget* parent, const SpecialPasteList& options);

} // namespace velqa::clipboard
