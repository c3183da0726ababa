/*
 * Shows the formats as draggable rows and turns the rows back into a list. The rows are the
 * dialog's only state: populate() builds them from a normalised list, and formats() reads their
 * order and check boxes whenever it is asked. The buttons only end the dialog or refill the rows,
 * so storing the result is left to the caller.
 */
#include "screenshot/color_format_dialog.h"

#include "settings/color_formats.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/ui_scale_manager.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

namespace velqa {

namespace {

const char* const kColorFormatContext = "ColorFormatDialog";
const QColor kSampleColor(230, 153, 60);

} // namespace

// In the body, format is the member copied from format_. Later clicks change only the check box,
// so format.enabled keeps the value the row was built with.
FormatRow::FormatRow(const ColorFormat& format_, QWidget* parent) : DraggableRow(parent), format(format_)
{
    check_box = new QCheckBox(this);
    check_box->setChecked(format.enabled);
    auto* name = new BodyLabel(format.name, this);
    auto* sample = new CaptionLabel(format.format_color(kSampleColor), this);
    sample->setWordWrap(false);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(dialog_px(2));
    column->addWidget(name);
    column->addWidget(sample);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(dialog_px(10), dialog_px(10), dialog_px(16), dialog_px(10));
    row->setSpacing(dialog_px(10));
    row->addWidget(grip);
    row->addWidget(check_box);
    row->addLayout(column, 1);
}

ColorFormatDialog::ColorFormatDialog(const QList<ColorFormat>& formats, QWidget* parent)
    : FluentDialog(parent), row_list_(new ReorderableRowList(body))
{
    setWindowTitle(velqa::tr("Manage Color Formats", kColorFormatContext));
    body_layout->addWidget(row_list_, 1);
    body_layout->setSpacing(dialog_px(8));
    body_layout->addWidget(createHeaderRow(
        body,
        velqa::tr("The magnifier shows one checked format at a time — Shift cycles between them, C copies whichever "
                  "is shown. Drag one to the top to make it the default.",
                  kColorFormatContext)));
    auto* restore = new TransparentPushButton(velqa::tr("Restore defaults", kColorFormatContext), this);
    auto* ok = new PrimaryPushButton(velqa::tr("OK", kColorFormatContext), this);
    ok->setDefault(true);
    auto* cancel = new PushButton(velqa::tr("Cancel", kColorFormatContext), this);
    setFooterButtons({restore}, {ok, cancel});
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore, &QPushButton::clicked, this, &ColorFormatDialog::restore_defaults);
    // The rows go in before the layout is finished and the height below is measured from them.
    populate(formats);
    finishLayout();
    // Without a parent screen the primary one counts, and without any screen a height of 720 is
    // assumed.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const int available = screen ? screen->availableGeometry().height() : dialog_px(720);
    const int width = dialog_px(520);
    // The height follows the content up to a cap of the available height less 40, and that cap
    // never drops below 360. With dialog_px leaving values unchanged, 1040 available gives a cap
    // of 1000, while 380 gives 360 rather than 340.
    resize(width,
           std::min(contentHeightForWidth(row_list_, width), std::max(available - dialog_px(40), dialog_px(360))));
}

void ColorFormatDialog::restore_defaults()
{
    // Replaces the rows only, so unsaved edits go but Cancel still rejects the dialog as before.
    populate(default_color_formats());
}

void ColorFormatDialog::populate(const QList<ColorFormat>& formats)
{
    row_list_->clearRows();
    for (const ColorFormat& format : normalize_color_formats(formats)) {
        auto* row = new FormatRow(format, row_list_->content);
        // Scaled row by row, because restore_defaults() also builds rows long after the
        // constructor has laid the dialog out.
        apply_dialog_scale_recursive(row);
        row_list_->addRow(row);
    }
}

QList<ColorFormat> ColorFormatDialog::formats() const
{
    QList<ColorFormat> list;
    for (DraggableRow* base : row_list_->rows()) {
        // The cast is unchecked and relies on every row being a FormatRow. populate() adds no
        // other kind; code that reaches the list through row_list() must keep to that.
        const auto* row = static_cast<const FormatRow*>(base);
        list.append({row->format.name, row->format.pattern, row->check_box->isChecked()});
    }
    return normalize_color_formats(list);
}

} // namespace velqa
