// The toolbar's layout, its drag handle and its "more" popup.
#include "toolbar/toolbar.h"

#include "toolbar/toolbar_handles.h"
#include "toolbar/toolbar_layout_dialog.h"
#include "toolbar/toolbar_layouts.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace velqa {

ToolbarMorePopup* Toolbar::more_popup() const
{
    return more_popup_;
}

void Toolbar::apply_layout()
{
    const QJsonArray layout = load_toolbar_layout(settings_manager(), *definition_);
    more_menu_ids_.clear();
    QStringList shown;
    for (const QJsonValue& entry : layout) {
        const QString id = entry.toArray().at(0).toString();
        const QString mode = entry.toArray().at(1).toString();
        if (withheld_ids_.contains(id))
            continue;
        if (mode == kLayoutMore)
            more_menu_ids_.append(id);
        else if (mode == kLayoutShow)
            shown.append(id);
    }
    shown.append(QStringLiteral("more"));
    arrange_buttons(shown);
}

void Toolbar::withhold_buttons(const QStringList& ids)
{
    withheld_ids_ = ids;
    apply_layout();
}

QMap<QString, QIcon> Toolbar::layout_dialog_icons() const
{
    // The dialog shows each icon on a white tile in either theme: the icons keep their dark ink.
    QMap<QString, QIcon> icons;
    for (const QString& id : button_ids_)
        icons.insert(id, load_svg_icon(resource_path(icon_paths_.value(id)), 0, 0));
    return icons;
}

void Toolbar::customize_layout()
{
    hide_more_popup();
    QWidget* host = host_widget();
    ToolbarLayoutDialog dialog(load_toolbar_layout(settings_manager(), *definition_), layout_dialog_icons(), host,
                               *definition_);
    QScreen* screen = QGuiApplication::screenAt(mapToGlobal(QPoint(0, 0)));
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    dialog.move((area.left() + area.right()) / 2 - (dialog.width() - 1) / 2,
                (area.top() + area.bottom()) / 2 - (dialog.height() - 1) / 2);
    if (exec_dialog(&dialog, host) != QDialog::Accepted)
        return;
    save_toolbar_layout(settings_manager(), dialog.layout_entries(), *definition_);
    apply_layout();
    request_reposition();
}

bool Toolbar::filter_drag_handle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            dragging_ = true;
            drag_offset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            drag_handle_->setCursor(Qt::ClosedHandCursor);
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (dragging_ && (mouse->buttons() & Qt::LeftButton)) {
            const QPoint target = mouse->globalPosition().toPoint() - drag_offset_;
            move(pos() + (target - frameGeometry().topLeft()));
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (dragging_)
                set_user_moved(true);
            dragging_ = false;
            drag_handle_->setCursor(Qt::SizeAllCursor);
        }
        return true;
    }
    default:
        return false;
    }
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == drag_handle_ && filter_drag_handle(event))
        return true;
    if (watched == more_handle_) {
        if (event->type() == QEvent::Enter)
            show_more_popup();
        else if (event->type() == QEvent::Leave && more_popup_)
            more_popup_timer_->start();
    }
    return QWidget::eventFilter(watched, event);
}

void Toolbar::ensure_more_popup()
{
    if (more_popup_)
        return;
    more_popup_ = new ToolbarMorePopup(parentWidget());
    setup_popup_window(more_popup_);
    more_popup_->adjust_button()->setText(velqa::tr("Adjust", "Toolbar"));
    connect(more_popup_->adjust_button(), &QPushButton::clicked, this, &Toolbar::customize_layout);
    connect(more_popup_, &ToolbarMorePopup::hover_changed, this, &Toolbar::on_more_hover_changed);
    more_popup_timer_ = new QTimer(this);
    more_popup_timer_->setSingleShot(true);
    more_popup_timer_->setInterval(300);
    connect(more_popup_timer_, &QTimer::timeout, this, &Toolbar::hide_more_popup);
}

void Toolbar::show_more_popup()
{
    ensure_more_popup();
    more_popup_timer_->stop();
    if (more_popup_->isVisible())
        return;
    QList<QAbstractButton*> entries;
    int cell_width = 0;
    for (const QString& id : more_menu_ids_) {
        if (QAbstractButton* b = buttons_by_id_.value(id)) {
            entries.append(b);
            cell_width = std::max(cell_width, scaled_widths_.value(id));
        }
    }
    layout_more_popup(more_popup_, entries, QSize(cell_width, button_height_));
    place_popup(more_popup_, true);
    more_popup_->show();
    more_popup_->raise();
}

void Toolbar::hide_more_popup()
{
    if (!more_popup_)
        return;
    more_popup_timer_->stop();
    more_popup_->hide();
}

void Toolbar::on_more_hover_changed(bool inside)
{
    if (inside)
        show_more_popup();
    else if (more_popup_timer_ != nullptr)
        more_popup_timer_->start();
}

void Toolbar::layout_more_popup(ToolbarMorePopup* popup, const QList<QAbstractButton*>& entries, QSize cell)
{
    const int g = ui_px(4);
    const int n = int(entries.size());
    const int columns = std::min(n, 5);
    const int rows = (n + 4) / 5;
    QPushButton* adjust = popup->adjust_button();
    const int a = adjust->sizeHint().width();
    const int k = int(round_half_even(cell.height() * 0.7));
    const int grid = std::max(columns * cell.width(), a);
    const int x0 = g + (grid - columns * cell.width()) / 2;
    for (int i = 0; i < n; ++i) {
        QAbstractButton* b = entries[i];
        if (b->parentWidget() != popup)
            b->setParent(popup);
        b->setGeometry(x0 + cell.width() * (i % 5), g + cell.height() * (i / 5), cell.width(), cell.height());
        b->show();
    }
    adjust->setGeometry(g + grid - a, g + rows * cell.height(), a, k);
    popup->setFixedSize(2 * g + grid, rows * cell.height() + k + 2 * g);
}

} // namespace velqa
