/*
 * Builds the column once, then reuses it for one form after another. A change of form runs clear,
 * then the form sets the title and footer and fills the content layout, and finish shows, scales
 * and themes what was added. build has to run before these, since it sets the pointers they use.
 * The title, note and buttons belong to the column and outlive each form, while the content's
 * widgets are deleted.
 */
#include "clipboard/manage/manage_detail_pane.h"

#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_context.h"
#include "ui/kit/buttons.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velqa::clipboard {

namespace {

// Takes the entries out until takeAt gives null, going down into nested layouts. Their widgets are
// deleted later by the event loop, so a form can be replaced from a signal of one of its own
// widgets.
void empty_layout(QLayout* layout)
{
    while (QLayoutItem* entry = layout->takeAt(0)) {
        if (QWidget* widget = entry->widget()) {
            widget->hide();
            // Detached at once, so that finish, which searches the content's children, doesn't
            // meet a widget that still waits for its deletion.
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* nested = entry->layout()) {
            empty_layout(nested);
        }
        // takeAt hands the entry over to the caller. For a nested layout the entry is the layout
        // itself, emptied just above.
        delete entry;
    }
}

} // namespace

// A kit widget is known by its invokable _apply_theme(), found by name in the meta object. Only
// descendants are visited, not root itself.
void refresh_themed_widgets(QWidget& root)
{
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        const QMetaObject* meta = widget->metaObject();
        if (meta->indexOfMethod("_apply_theme()") >= 0) {
            QMetaObject::invokeMethod(widget, "_apply_theme", Qt::DirectConnection);
        } else if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
            // A scroll area shows its content on the viewport, which an update of the area alone
            // would not repaint.
            area->viewport()->update();
        } else {
            widget->update();
        }
    }
}

ManageDetailPane::ManageDetailPane(QWidget& window) : window_(window) {}

QWidget* ManageDetailPane::build(QWidget* panel)
{
    column_ = new QWidget(panel);
    column_->setObjectName(QStringLiteral("ManageDetailColumn"));
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(dialog_px(28), dialog_px(18), dialog_px(28), dialog_px(20));
    layout->setSpacing(dialog_px(4));
    title_label_ =
        make_styled_label(column_, 20, false, QStringLiteral("font-family: %1;").arg(ui_font_family_css), true);
    note_label_ = make_styled_label(column_, 12, true);
    note_label_->setWordWrap(true);
    note_label_->hide();
    layout->addWidget(title_label_);
    layout->addWidget(note_label_);
    layout->addSpacing(dialog_px(8));

    auto* scroll = new QScrollArea(column_);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    content_ = new QWidget(scroll);
    content_->setObjectName(QStringLiteral("ManageDetailContent"));
    layout_ = new QVBoxLayout(content_);
    layout_->setContentsMargins(0, 0, dialog_px(2), 0);
    layout_->setSpacing(dialog_px(8));
    scroll->setWidget(content_);
    // The stretch gives the scrolled content all spare height and keeps the footer at the bottom.
    layout->addWidget(scroll, 1);
    build_footer(layout);
    return column_;
}

// The buttons are children of the column, not of the content, so they and their connections
// survive clear.
void ManageDetailPane::build_footer(QVBoxLayout* column_layout)
{
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(0, dialog_px(12), 0, 0);
    footer->setSpacing(dialog_px(8));
    created_time_label_ = make_styled_label(column_, 12, true);
    created_time_label_->setWordWrap(true);
    created_time_label_->hide();
    footer->addWidget(created_time_label_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(dialog_px(10));
    buttons->addStretch();
    pin_button_ = new PushButton(manage_tr("Pin to Screen"), column_);
    delete_button_ = new PushButton(manage_tr("Delete"), column_);
    save_button_ = new PrimaryPushButton(manage_tr("Save"), column_);
    for (PushButton* button : {static_cast<PushButton*>(pin_button_), static_cast<PushButton*>(delete_button_),
                               static_cast<PushButton*>(save_button_)}) {
        button->setCursor(Qt::PointingHandCursor);
        button->setMinimumWidth(dialog_px(96));
        button->hide();
        buttons->addWidget(button);
    }
    footer->addLayout(buttons);
    column_layout->addLayout(footer);
}

// The title, note and footer buttons keep their last state until the next form sets them.
void ManageDetailPane::clear()
{
    ++form_generation_;
    created_time_label_->clear();
    created_time_label_->hide();
    empty_layout(layout_);
}

void ManageDetailPane::set_footer_buttons(const std::optional<QString>& save_text, bool show_delete)
{
    save_button_->setVisible(save_text.has_value());
    // Undoes what the last form may have left behind, such as a Save button disabled while its
    // image could not be saved.
    save_button_->setEnabled(true);
    save_button_->setToolTip(QString());
    if (save_text)
        save_button_->setText(*save_text);
    delete_button_->setVisible(show_delete);
    // A form that offers the pin button has to show it after this call.
    pin_button_->hide();
}

void ManageDetailPane::finish()
{
    // Widgets added to the visible pane stay hidden until shown; those a form hid stay hidden.
    // Windows among the children (a combo box's drop-down) show only when asked: a drop-down
    // shown here would sit unseen as the active popup and take the page's next click.
    for (QWidget* widget : content_->findChildren<QWidget*>()) {
        if (!widget->isWindow() && !widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            widget->show();
    }
    apply_dialog_scale_recursive(content_);
    // In a dialog a push button is auto-default from the start, so Return in a field could click
    // it.
    for (QPushButton* button : content_->findChildren<QPushButton*>())
        button->setAutoDefault(false);
    refresh_themed_widgets(window_);
    reapply_text_styles(content_);
}

// Defined here because the conversion to QPushButton needs the full kit class, which the header
// only declares.
QPushButton* ManageDetailPane::pin_button() const
{
    return pin_button_;
}

QPushButton* ManageDetailPane::delete_button() const
{
    return delete_button_;
}

QPushButton* ManageDetailPane::save_button() const
{
    return save_button_;
}

} // namespace velqa::clipboard
