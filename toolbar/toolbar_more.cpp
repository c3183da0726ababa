/*
 * Shows and hides the popup behind a toolbar's "more" handle. A click on the handle or the pointer
 * entering it opens the popup; leaving the handle or the popup starts a short timer that closes
 * it, and entering either one again stops that timer. The popup and its timer are made together on
 * first use, then the popup is filled from more_menu_ids_ each time it goes from hidden to
 * visible.
 */
#include "toolbar/toolbar_more.h"

#include "toolbar/toolbar_context.h"
#include "toolbar/toolbar_handles.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace velqa {

ToolbarMoreMenu::ToolbarMoreMenu(ToolbarContext& context, QAbstractButton* handle, QObject* parent)
    : QObject(parent), context_(context), handle_(handle)
{
    connect(handle_, &QAbstractButton::clicked, this, &ToolbarMoreMenu::show_more_popup);
    handle_->installEventFilter(this);
}

ToolbarMorePopup* ToolbarMoreMenu::more_popup() const
{
    return more_popup_;
}

bool ToolbarMoreMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == handle_) {
        // The timer needs no check of its own, as ensure_more_popup makes it along with the popup.
        if (event->type() == QEvent::Enter)
            show_more_popup();
        else if (event->type() == QEvent::Leave && more_popup_)
            more_popup_timer_->start();
    }
    return QObject::eventFilter(watched, event);
}

void ToolbarMoreMenu::ensure_more_popup()
{
    // more_popup_ is a QPointer and turns null if the popup is destroyed elsewhere, in which case
    // a new one is made here.
    if (more_popup_)
        return;
    more_popup_ = new ToolbarMorePopup(context_.popup_parent());
    context_.setup_popup_window(more_popup_);
    more_popup_->adjust_button()->setText(velqa::tr("Adjust", "Toolbar"));
    connect(more_popup_->adjust_button(), &QPushButton::clicked, this, [this] { context_.frame.customize_layout(); });
    connect(more_popup_, &ToolbarMorePopup::hover_changed, this, &ToolbarMoreMenu::on_more_hover_changed);
    more_popup_timer_ = new QTimer(this);
    more_popup_timer_->setSingleShot(true);
    // The delay gives the pointer time to cross the gap between handle and popup.
    more_popup_timer_->setInterval(300);
    connect(more_popup_timer_, &QTimer::timeout, this, &ToolbarMoreMenu::hide_more_popup);
}

void ToolbarMoreMenu::show_more_popup()
{
    ensure_more_popup();
    // Stopped before the visibility check, because a pointer that comes back to an open popup must
    // cancel the pending close.
    more_popup_timer_->stop();
    if (more_popup_->isVisible())
        return;
    QList<QAbstractButton*> entries;
    int cell_width = 0;
    for (const QString& id : more_menu_ids_) {
        if (QAbstractButton* b = context_.button(id)) {
            entries.append(b);
            // All cells take the width of the widest entry, so the columns line up.
            cell_width = std::max(cell_width, context_.scaled_widths.value(id));
        }
    }
    layout_more_popup(more_popup_, entries, QSize(cell_width, context_.button_height));
    // Placed after the layout, which sets the popup's size.
    context_.frame.place_popup(more_popup_, true);
    more_popup_->show();
    more_popup_->raise();
}

void ToolbarMoreMenu::hide_more_popup()
{
    if (!more_popup_)
        return;
    more_popup_timer_->stop();
    more_popup_->hide();
}

void ToolbarMoreMenu::on_more_hover_changed(bool inside)
{
    if (inside)
        show_more_popup();
    else if (more_popup_timer_ != nullptr)
        more_popup_timer_->start();
}

void ToolbarMoreMenu::reposition()
{
    if (more_popup_ && more_popup_->isVisible())
        context_.frame.place_popup(more_popup_, true);
}

void ToolbarMoreMenu::apply_style()
{
    if (more_popup_)
        more_popup_->apply_style();
}

void ToolbarMoreMenu::retranslate()
{
    if (more_popup_)
        more_popup_->adjust_button()->setText(velqa::tr("Adjust", "Toolbar"));
}

void ToolbarMoreMenu::layout_more_popup(ToolbarMorePopup* popup, const QList<QAbstractButton*>& entries, QSize cell)
{
    const int g = ui_px(4);
    const int n = int(entries.size());
    const int columns = std::min(n, 5);
    // Rounds up to full rows of five. Seven 40 by 40 cells with g = 4 and a = 60 give 5 columns, 2
    // rows and a grid of 200; the sixth button sits at (4, 44), "Adjust" at (144, 84), and the
    // popup is 208 by 116. Without entries just "Adjust" remains.
    const int rows = (n + 4) / 5;
    QPushButton* adjust = popup->adjust_button();
    const int a = adjust->sizeHint().width();
    const int k = int(round_half_even(cell.height() * 0.7));
    const int grid = std::max(columns * cell.width(), a);
    // Centres the cells when "Adjust" is wider than they are.
    const int x0 = g + (grid - columns * cell.width()) / 2;
    for (int i = 0; i < n; ++i) {
        QAbstractButton* b = entries[i];
        if (b->parentWidget() != popup)
            b->setParent(popup);
        b->setGeometry(x0 + cell.width() * (i % 5), g + cell.height() * (i / 5), cell.width(), cell.height());
        // setParent hides a widget, so a button that has just moved in must be shown again.
        b->show();
    }
    adjust->setGeometry(g + grid - a, g + rows * cell.height(), a, k);
    popup->setFixedSize(2 * g + grid, rows * cell.height() + k + 2 * g);
}

} // namespace velqa
