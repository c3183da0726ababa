/*
 * Builds a dialog in which the special-paste entries are reordered and switched on or off, one tab
 * for texts and one for files. The constructor makes both row lists first, since set_options()
 * fills them by kind and options() reads them back. The rows hold the edited state while the
 * dialog is open; no separate list is kept in step with them. Both directions go through
 * normalize_special_paste_options(), so callers may pass an incomplete list and still get every
 * catalogue id once.
 */
#include "clipboard/paste/paste_options_dialog.h"

#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/reorderable_rows.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/switch_button.h"
#include "ui/ui_scale_manager.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa::clipboard {

namespace {

const char* const kSpecialPasteContext = "SpecialPasteDialog";
// These two strings serve as tab key, map key and the value compared with an option's kind, so
// they must match the catalogue's spelling exactly.
const QString kTextKind = QStringLiteral("text");
const QString kFileKind = QStringLiteral("file");

class PasteOptionRow : public DraggableRow {
  public:
    PasteOptionRow(const SpecialPasteOption& option, bool checked, QWidget* parent)
        : DraggableRow(parent), id(option.id), check_box(new CheckBox(QString(), this))
    {
        const QString label = special_paste_label(option);
        check_box->setChecked(checked);
        // The box is built with an empty text because the label stands beside it; without this
        // name a screen reader would have nothing to announce.
        check_box->setAccessibleName(label);
        auto* column = new QVBoxLayout;
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(dialog_px(2));
        column->addWidget(new BodyLabel(label, this));
        column->addWidget(new CaptionLabel(special_paste_hint(option), this));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(dialog_px(10), dialog_px(10), dialog_px(16), dialog_px(10));
        row->setSpacing(dialog_px(10));
        row->addWidget(grip);
        row->addWidget(check_box);
        row->addLayout(column, 1);
    }

    // Ties the row to its catalogue entry: options() reads it back, so dragging a row changes the
    // order but not what the row stands for.
    const QString id;
    // The kit's themed box, scaled with the dialog.
    QCheckBox* const check_box;
};

} // namespace

SpecialPasteDialog::SpecialPasteDialog(const SpecialPasteList& options, QWidget* parent) : FluentDialog(parent)
{
    setWindowTitle(velqa::tr("Manage Special Paste", kSpecialPasteContext));
    segments_ = new SegmentedWidget(body);
    segments_->addItem(kTextKind, velqa::tr("Text", kSpecialPasteContext));
    segments_->addItem(kFileKind, velqa::tr("Files", kSpecialPasteContext));
    pages_ = new QStackedWidget(body);
    for (const QString& kind : {kTextKind, kFileKind}) {
        auto* list = new ReorderableRowList(this);
        pages_->addWidget(list);
        lists_by_kind_.insert(kind, list);
    }
    // A key with no list yields null from value() and leaves the current page as it is.
    connect(segments_, &SegmentedWidget::currentItemChanged, this, [this](const QString& key) {
        if (ReorderableRowList* list = lists_by_kind_.value(key))
            pages_->setCurrentWidget(list);
    });
    segments_->setCurrentItem(kTextKind);

    body_layout->addWidget(segments_);
    body_layout->addSpacing(dialog_px(8));
    body_layout->addWidget(pages_, 1);
    body_layout->addSpacing(dialog_px(8));
    body_layout->addWidget(createHeaderRow(body, velqa::tr("Check the items to show in the menu. Drag the handle to "
                                                           "reorder them. Uncheck all items to hide Special Paste "
                                                           "for that type.",
                                                           kSpecialPasteContext)));

    restore_button_ = new TransparentPushButton(velqa::tr("Restore defaults", kSpecialPasteContext), this);
    // Only the rows are replaced here; Cancel afterwards still discards the defaults along with
    // every other edit.
    connect(restore_button_, &QPushButton::clicked, this, [this] { set_options(default_special_paste_options()); });
    auto* ok = new PrimaryPushButton(velqa::tr("OK", kSpecialPasteContext), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new PushButton(velqa::tr("Cancel", kSpecialPasteContext), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setFooterButtons({restore_button_}, {ok, cancel});

    set_options(options);
    finishLayout();
    // Without a parent screen the primary one counts; with no screen at all, the assumed height of
    // 800 less the margin of 40 still allows the full 760.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    resize(special_paste_dialog_size(screen ? screen->availableGeometry().height() : dialog_px(800)));
}

void SpecialPasteDialog::set_options(const SpecialPasteList& options)
{
    for (ReorderableRowList* list : std::as_const(lists_by_kind_))
        list->clearRows();
    // Normalising first guarantees that at() below finds each id and that no option gets two rows.
    for (const SpecialPasteEntry& entry : normalize_special_paste_options(options)) {
        const SpecialPasteOption& option = special_paste_catalog_by_id().at(entry.id);
        ReorderableRowList* list = lists_by_kind_.value(option.kind);
        // An option of a kind without a tab gets no row. A new kind therefore needs adding both to
        // the constructor's loop and to the one in options().
        if (!list)
            continue;
        auto* row = new PasteOptionRow(option, entry.enabled, list->content);
        list->addRow(row);
        // Rows made after the dialog's layout was finished (restoring the defaults) scale here.
        apply_dialog_scale_recursive(row);
    }
}

SpecialPasteList SpecialPasteDialog::options() const
{
    SpecialPasteList result;
    // The order between kinds is not kept: a list of file A, text B, file C comes back as B, A, C,
    // while the order within each kind survives.
    for (const QString& kind : {kTextKind, kFileKind})
        for (DraggableRow* base : lists_by_kind_.value(kind)->rows()) {
            // The cast is unchecked and relies on set_options() adding nothing but PasteOptionRow
            // to these lists.
            const auto* row = static_cast<const PasteOptionRow*>(base);
            result.append({row->id, row->check_box->isChecked()});
        }
    return normalize_special_paste_options(result);
}

QSize special_paste_dialog_size(int available_height)
{
    // The height passed in is already in pixels, so only the margin is scaled. At scale 1, a
    // height of 1080 gives 760, 600 gives 560, and 380 gives 360 because the lower bound wins over
    // 340.
    const int limit = std::min(dialog_px(760), available_height - dialog_px(40));
    return {dialog_px(560), std::max(dialog_px(360), limit)};
}

std::optional<SpecialPasteList> edit_special_paste_options(QWidget* parent, const SpecialPasteList& options)
{
    SpecialPasteDialog dialog(options, parent);
    // An empty optional means the dialog was not accepted. Unchecking everything and pressing OK
    // is different: it returns a full list whose flags are all false.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.options();
}

} // namespace velqa::clipboard
