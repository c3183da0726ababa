/*
 * Builds the dialog in which the user orders a toolbar's movable buttons and picks a mode for
 * each. The constructor makes one row per movable id, and apply_layout then puts those rows in
 * order and sets their drop-downs, both at the start and on "Restore defaults". Fixed buttons get
 * no row; their positions are remembered and merged back by layout_entries. Nothing is saved here:
 * the caller reads layout_entries after the dialog is accepted.
 */
#include "toolbar/toolbar_layout_dialog.h"

#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_layouts.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace velqa {

namespace {

const char* const kLayoutContext = "ToolbarLayoutDialog";

int height_cap(QWidget* parent)
{
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return 16777215;
    // The floor wins over the screen margin, so on a very low screen the cap can exceed the
    // available height.
    return std::max(dialog_px(360), screen->availableGeometry().height() - dialog_px(40));
}

} // namespace

QString toolbar_button_label(const QString& id)
{
    const ToolbarButton* button = find_toolbar_button(id);
    return button != nullptr && button->name ? QString::fromLatin1(button->name.source()) : QString();
}

ToolbarLayoutRow::ToolbarLayoutRow(const QString& id, const QIcon& icon, QWidget* parent)
    : DraggableRow(parent), id_(id), combo_(new ComboBox(this))
{
    auto* icon_label = new PlainLabel(this);
    icon_label->setFixedSize(dialog_px(28), dialog_px(28));
    icon_label->setAlignment(Qt::AlignCenter);
    icon_label->setPixmap(icon.pixmap(QSize(dialog_px(20), dialog_px(20)), QIcon::Normal, QIcon::Off));
    set_class_style_sheet(icon_label, QStringLiteral("background: #FFFFFF; border-radius: %1px;").arg(dialog_px(6)));

    // The untranslated mode is kept as item data beside the translated label, so reading and
    // selecting a mode doesn't depend on the interface language.
    for (const QString& mode : toolbar_layout_modes())
        combo_->addItem(velqa::tr(toolbar_layout_mode_label(mode), kLayoutContext), mode);
    apply_dialog_scale(combo_);

    const ToolbarButton* button = find_toolbar_button(id);
    auto* text = new BodyLabel(button != nullptr && button->name ? button->name.translated() : QString(), this);
    apply_dialog_scale(text);
    label_ = text;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(dialog_px(10), dialog_px(8), dialog_px(16), dialog_px(8));
    row->setSpacing(dialog_px(10));
    row->addWidget(grip);
    row->addWidget(icon_label);
    row->addWidget(text, 1);
    row->addWidget(combo_);
}

QString ToolbarLayoutRow::label_text() const
{
    // The cast holds because the constructor stores a BodyLabel in label_, which must stay a
    // QLabel.
    return static_cast<QLabel*>(label_)->text();
}

ToolbarLayoutDialog::ToolbarLayoutDialog(const QJsonArray& layout, const QMap<QString, QIcon>& icons, QWidget* parent,
                                         const ToolbarLayoutDefinition& definition)
    : FluentDialog(parent), definition_(definition), row_list_(new ReorderableRowList(body))
{
    setWindowTitle(velqa::tr("Customize Toolbar", kLayoutContext));
    set_stays_on_top();
    // The definition is kept by reference and must outlive the dialog, as the function-local
    // statics in toolbar_layout_text.cpp do.
    for (const QString& id : definition.ids) {
        if (!definition.fixed.contains(id))
            rows_.insert(id, new ToolbarLayoutRow(id, icons.value(id), row_list_->content));
    }
    body_layout->addWidget(row_list_, 1);
    body_layout->addSpacing(dialog_px(8));
    body_layout->addWidget(createHeaderRow(
        body, velqa::tr("Drag the handle to reorder. Use the drop-down to change visibility.", kLayoutContext)));

    restore_button_ = new TransparentPushButton(velqa::tr("Restore defaults", kLayoutContext), this);
    ok_button_ = new PrimaryPushButton(velqa::tr("OK", kLayoutContext), this);
    ok_button_->setDefault(true);
    cancel_button_ = new PushButton(velqa::tr("Cancel", kLayoutContext), this);
    setFooterButtons({restore_button_}, {ok_button_, cancel_button_});
    connect(ok_button_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    connect(restore_button_, &QPushButton::clicked, this,
            [this] { apply_layout(default_toolbar_layout(definition_)); });

    // Rows have to be in the list before the content height is measured for the resize below.
    apply_layout(layout);
    finishLayout();
    const int width = dialog_px(560);
    resize(width, std::min(height_cap(parent), contentHeightForWidth(row_list_, width)));
}

void ToolbarLayoutDialog::apply_layout(const QJsonArray& layout)
{
    // Normalising leaves each id of the definition exactly once, so the lookup in rows_ finds a
    // row for every movable id.
    const QJsonArray normalized = normalize_toolbar_layout(layout, definition_);
    fixed_placements_.clear();
    int index = 0;
    // j counts all entries, index just the movable ones. For pen, confirm, undo with confirm
    // fixed, confirm is remembered at 1, while pen and undo become rows 0 and 1.
    for (int j = 0; j < normalized.size(); ++j) {
        const QString id = normalized[j].toArray().at(0).toString();
        const QString mode = normalized[j].toArray().at(1).toString();
        if (definition_.fixed.contains(id)) {
            fixed_placements_.emplace_back(j, id);
            continue;
        }
        ToolbarLayoutRow* row = rows_.value(id);
        row_list_->addRow(row, index++);
        row->mode_combo()->setCurrentIndex(
            row->mode_combo()->findData(mode, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
}

QJsonArray ToolbarLayoutDialog::layout_entries() const
{
    QJsonArray result;
    for (DraggableRow* base : row_list_->rows()) {
        auto* row = static_cast<ToolbarLayoutRow*>(base);
        result.append(QJsonArray{row->id(), row->mode_combo()->currentData().toString()});
    }
    // Placements were gathered in ascending order, so each insertion already sees the earlier
    // fixed buttons in place: pen, undo with confirm at 1 gives pen, confirm, undo again. The min
    // guards against a position past the end.
    for (const auto& [position, id] : fixed_placements_)
        result.insert(std::min<int>(position, int(result.size())), QJsonArray{id, kLayoutShow});
    return normalize_toolbar_layout(result, definition_);
}

} // namespace velqa
