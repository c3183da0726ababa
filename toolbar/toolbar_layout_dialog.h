#pragma once
// "Customize Toolbar": the toolbar's movable buttons as rows the user reorders by dragging,
// each with a drop-down for on the bar, in the "more" menu or hidden. It reads and writes no
// settings; the toolbar stores what it returns. GUI thread only.

#include "ui/kit/fluent_dialog.h"
#include "ui/kit/reorderable_rows.h"

#include <QIcon>
#include <QJsonArray>
#include <QMap>

#include <utility>
#include <vector>

namespace velqa {

class ComboBox;
class PushButton;
struct ToolbarLayoutDefinition;

// The English label of a button id (empty for an unknown id).
QString toolbar_button_label(const QString& id);

class ToolbarLayoutRow : public DraggableRow {
    Q_OBJECT

  public:
    ToolbarLayoutRow(const QString& id, const QIcon& icon, QWidget* parent = nullptr);

    const QString& id() const { return id_; }
    ComboBox* mode_combo() const { return combo_; }
    QString label_text() const;

  private:
    QString id_;
    ComboBox* combo_;
    QWidget* label_ = nullptr;
};

class ToolbarLayoutDialog : public FluentDialog {
    Q_OBJECT

  public:
    ToolbarLayoutDialog(const QJsonArray& layout, const QMap<QString, QIcon>& icons, QWidget* parent,
                        const ToolbarLayoutDefinition& definition);

    // The edited layout, normalised.
    QJsonArray layout_entries() const;
    void apply_layout(const QJsonArray& layout);

    ReorderableRowList* row_list() const { return row_list_; }
    ToolbarLayoutRow* row(const QString& id) const { return rows_.value(id); }
    PushButton* restore_button() const { return restore_button_; }
    PushButton* ok_button() const { return ok_button_; }
    PushButton* cancel_button() const { return cancel_button_; }

  private:
    const ToolbarLayoutDefinition& definition_;
    ReorderableRowList* row_list_;
    QMap<QString, ToolbarLayoutRow*> rows_;
    std::vector<std::pair<int, QString>> fixed_placements_;
    PushButton* restore_button_ = nullptr;
    PushButton* ok_button_ = nullptr;
    PushButton* cancel_button_ = nullptr;
};

} // namespace velqa
