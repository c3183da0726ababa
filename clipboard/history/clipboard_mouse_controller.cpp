#include "clipboard/history/clipboard_mouse_controller.h"

#include "clipboard/history/history_commands.h"
#include "clipboard/history/selection_manager.h"
#include "input/shortcut_matching.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollBar>

namespace velqa::clipboard {

namespace {

const QString kDouble = QStringLiteral("double");

bool cancels_pending_click(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::FocusOut:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

QString mouse_button_token(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("left");
    case Qt::MiddleButton:
        return QStringLiteral("middle");
    case Qt::RightButton:
        return QStringLiteral("right");
    default:
        return {};
    }
}

ClipboardMouseController::ClipboardMouseController(QWidget* window, QListWidget* list, SelectionManager* selection,
                                                   HistoryCommandHost& commands)
    : QObject(window), window_(window), list_(list), viewport_(list->viewport()), selection_(selection),
      commands_(commands)
{
    window_->installEventFilter(this);
    list_->installEventFilter(this);
    viewport_->installEventFilter(this);
    click_timer_.setSingleShot(true);
    connect(&click_timer_, &QTimer::timeout, this, &ClipboardMouseController::fire_pending_click);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { cancel_pending_click(); });
    connect(list_->model(), &QAbstractItemModel::modelReset, this, [this] { cancel_pending_click(); });
}

void ClipboardMouseController::cancel_pending_click()
{
    click_timer_.stop();
    pending_.reset();
    armed_.reset();
}

bool ClipboardMouseController::action_applies(const QString& action, qint64 id) const
{
    return history_mouse_action_applies(commands_, action, id);
}

QString ClipboardMouseController::match_mouse_action(QInputEvent* event, const QString& token, qint64 id) const
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    for (const MouseActionSpec& row : clipboard_mouse_action_specs().rows) {
        if (mouse_binding_matches(ToolSettingsManager::mouse_clipboard_binding(settings, row.id), event, token) &&
            action_applies(row.id, id))
            return row.id;
    }
    return {};
}

void ClipboardMouseController::run_action(const QString& action, qint64 id, const QPoint& global_position)
{
    if (action.isEmpty() || !window_->isVisible() || !action_applies(action, id))
        return;
    run_history_mouse_command(commands_, action, id, list_->mapFromGlobal(global_position));
}

std::optional<qint64> ClipboardMouseController::item_at(const QPoint& position) const
{
    const QListWidgetItem* item = list_->itemAt(position);
    if (!item)
        return std::nullopt;
    return item->data(Qt::UserRole).toLongLong();
}

bool ClipboardMouseController::eventFilter(QObject* watched, QEvent* event)
{
    if (cancels_pending_click(event->type()))
        cancel_pending_click();
    if (event->type() == QEvent::ContextMenu && (watched == list_ || watched == viewport_)) {
        if (static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Mouse)
            return true;
        cancel_pending_click();
        return false;
    }
    if (watched != viewport_)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
        return on_move(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonPress:
        return on_press(static_cast<QMouseEvent*>(event), false);
    case QEvent::MouseButtonDblClick:
        return on_press(static_cast<QMouseEvent*>(event), true);
    case QEvent::MouseButtonRelease:
        return on_release(static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool ClipboardMouseController::on_move(QMouseEvent* event)
{
    if (!armed_)
        return false;
    const QPoint position = event->position().toPoint();
    if ((position - armed_->position).manhattanLength() < QApplication::startDragDistance())
        return false;
    const Press press = *armed_;
    cancel_pending_click();
    if (press.button != Qt::LeftButton || press.modifiers != Qt::NoModifier || event->buttons() != Qt::LeftButton ||
        event->modifiers() != Qt::NoModifier)
        return false;
    commands_.drag_item_out(press.id);
    return true;
}

bool ClipboardMouseController::on_press(QMouseEvent* event, bool double_click)
{
    const QString token = mouse_button_token(event->button());
    if (token.isEmpty())
        return false;
    // The held-back click a double click completes; a press that comes first keeps it for the
    // double-click event that follows it.
    const std::optional<PendingClick> earlier = pending_ ? pending_ : double_candidate_;
    cancel_pending_click();
    double_candidate_ = double_click ? std::nullopt : earlier;
    const QPoint position = event->position().toPoint();
    const std::optional<qint64> id = item_at(position);
    if (!id)
        return true;
    selection_->set_cursor_row(list_->row(list_->itemAt(position)));
    list_->setFocus(Qt::OtherFocusReason);
    const int modifiers = int(event->modifiers());
    if (double_click && earlier && earlier->id == *id && earlier->button == int(event->button()) &&
        earlier->modifiers == modifiers) {
        const QString action = match_mouse_action(event, kDouble + token, *id);
        if (!action.isEmpty()) {
            double_candidate_.reset();
            run_action(action, *id, event->globalPosition().toPoint());
            return true;
        }
    }
    armed_ = Press{*id, int(event->button()), modifiers, position};
    return true;
}

bool ClipboardMouseController::on_release(QMouseEvent* event)
{
    const QString token = mouse_button_token(event->button());
    if (token.isEmpty())
        return false;
    const std::optional<Press> press = armed_;
    armed_.reset();
    const QPoint position = event->position().toPoint();
    const std::optional<qint64> id = item_at(position);
    if (!press || !id || press->id != *id || press->button != int(event->button()) ||
        press->modifiers != int(event->modifiers()) ||
        (position - press->position).manhattanLength() >= QApplication::startDragDistance())
        return true;
    if (selection_->mark_count() > 0) {
        if (event->button() == Qt::MiddleButton)
            return true;
        if (event->modifiers() == Qt::ShiftModifier)
            selection_->select_range_to(*id);
        else if (opens_marked_menu(event, *id))
            commands_.show_item_menu_at(*id, list_->mapFromGlobal(event->globalPosition().toPoint()));
        else
            selection_->toggle_mark(*id);
        return true;
    }
    if (apply_marking(event, token, *id))
        return true;
    const QString action = match_mouse_action(event, token, *id);
    if (!match_mouse_action(event, kDouble + token, *id).isEmpty()) {
        pending_ =
            PendingClick{action, *id, event->globalPosition().toPoint(), int(event->button()), int(event->modifiers())};
        click_timer_.start(QApplication::doubleClickInterval());
        return true;
    }
    run_action(action, *id, event->globalPosition().toPoint());
    return true;
}

bool ClipboardMouseController::opens_marked_menu(QMouseEvent* event, qint64 id) const
{
    // A right click on one of several marked rows asks what to do with all of them; the item menu
    // opened there shows the marked-items menu. Toggling would drop the row from the very
    // selection the click was meant for.
    return event->button() == Qt::RightButton && selection_->mark_count() >= 2 && selection_->marked_ids().contains(id);
}

bool ClipboardMouseController::apply_marking(QMouseEvent* event, const QString& token, qint64 id)
{
    if (event->button() != Qt::LeftButton || !match_mouse_action(event, token, id).isEmpty() ||
        !match_mouse_action(event, kDouble + token, id).isEmpty())
        return false;
    if (event->modifiers() == Qt::ControlModifier) {
        selection_->toggle_mark(id);
        return true;
    }
    if (event->modifiers() == Qt::ShiftModifier) {
        selection_->select_range_to(id);
        return true;
    }
    return false;
}

void ClipboardMouseController::fire_pending_click()
{
    const std::optional<PendingClick> click = pending_;
    click_timer_.stop();
    pending_.reset();
    armed_.reset();
    if (click)
        run_action(click->action, click->id, click->global_position);
}

} // namespace velqa::clipboard
