#pragma once
// Edits which colour text formats the magnifier offers and in which order: one row per format
// with a drag grip, a check box and a sample. The first checked format is the default. The
// settings page runs it modally and stores what it returns. GUI thread only.

#include "settings/recognition_constants.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/reorderable_rows.h"

class QCheckBox;

namespace velqa {

class FormatRow : public DraggableRow {
    Q_OBJECT

  public:
    FormatRow(const ColorFormat& format, QWidget* parent);

    ColorFormat format;
    QCheckBox* check_box = nullptr;
};

class ColorFormatDialog : public FluentDialog {
    Q_OBJECT

  public:
    ColorFormatDialog(const QList<ColorFormat>& formats, QWidget* parent = nullptr);

    // The rows in their order with their check boxes, normalised.
    QList<ColorFormat> formats() const;
    ReorderableRowList* row_list() const { return row_list_; }
    void restore_defaults();

  private:
    void populate(const QList<ColorFormat>& formats);

    ReorderableRowList* row_list_;
};

} // namespace velqa
