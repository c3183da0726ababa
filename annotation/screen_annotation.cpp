/*
 * Drives the drawing layer, its toolbar and the pointer highlight from one mode value, mode_. A
 * tool choice goes to the toolbar first; its tool_changed signal comes back to on_tool_changed,
 * which enters drawing or pointer mode, so Escape, buttons, focus loss and captures share one
 * path. start builds the toolbar, view and shortcut handler in an order later steps rely on, and
 * stop takes them down while mode_ still says the mode runs. The view can outlive a stop when
 * drawings are kept, so view_ and toolbar_ are tested for null before use.
 */
#include "annotation/screen_annotation.h"

#include "annotation/annotation_board.h"
#include "annotation/annotation_key_grab.h"
#include "annotation/annotation_toolbar.h"
#include "annotation/annotation_view.h"
#include "annotation/cursor_highlight.h"
#include "annotation/screen_annotation_shortcuts.h"
#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/item_lease.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "input/shortcut_manager.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QApplication>
#include <QGraphicsTextItem>
#include <QScreen>

#include <utility>

namespace velqa {

namespace {

const char* const kScreenTag = "Annotation";
const char* const kContext = "ScreenAnnotation";
constexpr int kTrimDelayMs = 1500;

// Reads internalWinId, which gives 0 for a widget without a native window, where winId would
// create one. A null widget gives 0 too, so callers have to treat 0 as "no window".
platform::NativeWindow native_of(const QWidget* widget)
{
    return widget != nullptr ? platform::NativeWindow(widget->internalWinId()) : 0;
}

// The snapshot an arrow edit is compared by and undone with. A property that a style change
// touches but that is absent here would be lost to both the comparison and the undo command.
QVariantMap arrow_state(const ArrowItem* arrow)
{
    return {{"start", arrow->start},
            {"end", arrow->end},
            {"control", arrow->control},
            {"control_modified", arrow->control_modified},
            {"arrow_style", arrow->arrow_style}};
}

} // namespace

ScreenAnnotation::ScreenAnnotation(QObject* parent, std::shared_ptr<platform::WindowSystem> desktop, InputHub* hub)
    : QObject(parent), desktop_(desktop ? std::move(desktop) : platform::integration().window_system()),
      highlight_(new CursorHighlight(this, hub)),
      key_grab_(std::make_unique<AnnotationKeyGrab>(platform::integration().global_hotkeys(), this,
                                                    [this] { select_tool(QStringLiteral("cursor")); }))
{
}

// Signals are blocked first so that stop does not send mode_changed to receivers from a controller
// being destroyed.
ScreenAnnotation::~ScreenAnnotation()
{
    blockSignals(true);
    stop();
    // stop returns early when inactive and keeps the view when drawings are kept, so one may still
    // be here.
    if (view_)
        drop_view();
    // Runs the pending deleteLater calls now instead of waiting for an event loop that may not
    // turn again. The null receiver means those of every object, not just the view's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    connections_.clear();
    handler_.reset();
}

AnnotationView* ScreenAnnotation::view() const
{
    return view_;
}

AnnotationToolbar* ScreenAnnotation::toolbar() const
{
    return toolbar_;
}

// "cursor" is left out on purpose of the set: select_tool admits it separately, and
// on_tool_changed takes any id outside the set as pointer mode.
const QSet<QString>& ScreenAnnotation::annotation_tools()
{
    static const QSet<QString> tools = {"pen", "highlighter", "arrow", "number", "rect", "ellipse", "text", "eraser"};
    return tools;
}

void ScreenAnnotation::toggle()
{
    if (mode_ != Inactive)
        stop();
    else
        start();
}

void ScreenAnnotation::start()
{
    if (mode_ != Inactive)
        return;
    // Checked before anything is created, so a refusal leaves the mode Inactive and nothing to
    // take down.
    if (!desktop_->compositor_running()) {
        // A translucent window without a compositor is an opaque black one over the desktop.
        log_warning("屏幕标注不可用: 没有运行中的合成管理器", kScreenTag);
        emit unavailable(
            velqa::tr("Screen annotation needs a compositing window manager, and none is running.", kContext));
        return;
    }
    log_info("屏幕标注开始", kScreenTag);
    toolbar_ = new AnnotationToolbar(this);
    connect_toolbar();

    ToolSettingsManager* settings = ToolSettingsManager::instance();
    // A view left by an earlier stop is reused with its drawings, unless the setting was turned
    // off in between.
    if (view_ && !settings->screen_annotation_keep_drawings())
        drop_view();
    if (!view_) {
        view_ = new AnnotationView(this);
        highlight_->set_view(view_);
        // Connected once per view and kept out of connections_: a reused view would otherwise lose
        // this link at stop, or gain a second one at the next start.
        connect(view_, &AnnotationView::pressed, this, [this] {
            sync_toolbar_style();
            raise_toolbar();
        });
    }
    update_layer_geometry();

    for (QScreen* screen : QGuiApplication::screens())
        watch_screen(screen);
    // Kept in connections_ so that stop can cut them; otherwise each restart would add another set
    // and the geometry would be updated several times per change.
    connections_.push_back(connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch_screen(screen);
        update_layer_geometry();
    }));
    connections_.push_back(connect(qApp, &QGuiApplication::screenRemoved, this, [this] { update_layer_geometry(); }));
    connections_.push_back(connect(qApp, &QGuiApplication::applicationStateChanged, this,
                                   &ScreenAnnotation::on_application_state_changed));

    // The manager is given a raw pointer, so an old handler is unregistered before the assignment
    // below destroys it.
    if (handler_)
        ShortcutManager::instance()->unregister_handler(handler_.get());
    handler_ = std::make_unique<ScreenAnnotationShortcutHandler>(this);
    ShortcutManager::instance()->register_handler(handler_.get());

    // Has to come before the start tool is chosen at the end: on_tool_changed ignores tool changes
    // while the mode is Inactive.
    set_mode(Pointer, true, false);
    highlight_->set_view(view_);
    highlight_->set_enabled(settings->screen_annotation_cursor_highlight());
    sync_toggle_buttons();

    view_->show();
    toolbar_->place_initially();
    toolbar_->show();
    raise_toolbar();

    // Any other value stays in pointer mode. So does a stored last tool that is empty or unknown,
    // because select_tool ignores ids outside the set.
    const QString start_tool = settings->screen_annotation_start_tool();
    if (start_tool == QLatin1String("pen"))
        select_tool(QStringLiteral("pen"));
    else if (start_tool == QLatin1String("last"))
        select_tool(settings->screen_annotation_last_tool());
}

void ScreenAnnotation::stop()
{
    if (mode_ == Inactive)
        return;
    // Drawing is left while mode_ is not yet Inactive: restore_foreground asks owns_widget whether
    // the active window is ours, and that answers false once the mode is Inactive. It also runs
    // before the layer is hidden, while that window can still be the active one.
    if (mode_ == Drawing) {
        if (view_)
            view_->set_tool(QStringLiteral("cursor"));
        set_mode(Pointer, true, false);
        restore_foreground();
        raise_toolbar();
    }
    board_on_ = false;
    highlight_->set_enabled(false);
    if (view_)
        view_->set_board(std::nullopt);
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    if (handler_) {
        ShortcutManager::instance()->unregister_handler(handler_.get());
        handler_.reset();
    }
    if (view_) {
        view_->hide();
        if (!ToolSettingsManager::instance()->screen_annotation_keep_drawings())
            drop_view();
    }
    if (toolbar_) {
        toolbar_->save_position();
        toolbar_->close_and_delete();
        toolbar_ = nullptr;
    }
    // Set directly, as the toolbar that set_mode would update is gone. Receivers of the signal
    // find the handler removed and the view hidden or dropped. A stop while drawing emits twice,
    // first Pointer, then Inactive.
    mode_ = Inactive;
    key_grab_->set_active(false);
    emit mode_changed(Inactive);
    log_info("屏幕标注结束", kScreenTag);
    schedule_working_set_trim(kTrimDelayMs);
}

// Needs a non-null view_. The pointer is cleared by hand because deleteLater leaves the object
// alive until the event loop runs, and until then a QPointer would still lead to it.
void ScreenAnnotation::drop_view()
{
    view_->hide();
    view_->deleteLater();
    view_ = nullptr;
    highlight_->set_view(nullptr);
}

// Ties the Escape grab to the mode, so leaving Drawing by way of this method releases it. The
// signal goes out even when the mode stays the same: pen and then arrow emits Drawing twice.
void ScreenAnnotation::set_mode(Mode mode, bool pointer_button, bool hide_button)
{
    mode_ = mode;
    key_grab_->set_active(mode == Drawing);
    if (toolbar_)
        toolbar_->set_mode_buttons(pointer_button, hide_button);
    emit mode_changed(mode);
}

// Judges a widget by its top-level window, so a child of the layer, of the toolbar or of one of
// the toolbar's panels counts as owned.
bool ScreenAnnotation::owns_widget(QWidget* widget) const
{
    if (widget == nullptr || mode_ == Inactive)
        return false;
    const QWidget* window = widget->window();
    if (window == view_ || window == toolbar_)
        return true;
    return toolbar_ && toolbar_->owned_windows().contains(const_cast<QWidget*>(window));
}

bool ScreenAnnotation::owns_native_window(platform::NativeWindow window) const
{
    // Without this test, 0 would match the first top-level widget that has no native window, since
    // native_of returns 0 for it.
    if (window == 0)
        return false;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (native_of(widget) == window)
            return owns_widget(widget);
    }
    return false;
}

// Changes no mode itself; that follows when the toolbar's tool_changed reaches on_tool_changed.
void ScreenAnnotation::select_tool(const QString& tool_id)
{
    if (!toolbar_)
        return;
    if (tool_id != QLatin1String("cursor") && !annotation_tools().contains(tool_id))
        return;
    toolbar_->set_current_tool(tool_id, false);
}

void ScreenAnnotation::restore_foreground()
{
    // Taken and cleared in one step, so a remembered window is used at most once, also when the
    // next test returns early.
    const platform::NativeWindow previous = std::exchange(previous_foreground_, 0);
    if (previous == 0 || !owns_native_window(desktop_->active_window()))
        return; // the user has moved on to another application meanwhile
    desktop_->activate_window(previous);
}

void ScreenAnnotation::enter_drawing_mode(const QString& tool_id)
{
    if (mode_ == Hidden && view_)
        view_->show();
    // The window to go back to is noted on entry, not on a change from pen to arrow, and before
    // activateWindow below makes the layer the active one. An active window of ours, such as the
    // clicked toolbar, leaves the earlier value alone.
    if (mode_ != Drawing) {
        const platform::NativeWindow active = desktop_->active_window();
        if (active != 0 && !owns_native_window(active))
            previous_foreground_ = active;
    }
    // Escape is held before the layer takes the clicks: from the moment it takes them, a press
    // gives them back, also before the layer has the keyboard focus or when it never gets it.
    key_grab_->set_active(true);
    if (view_) {
        view_->set_tool(tool_id);
        view_->activateWindow();
    }
    set_mode(Drawing, false, false);
    // Reads the view's current tool, so it has to follow set_tool above.
    sync_toolbar_style();
    raise_toolbar();
    log_debug({"屏幕标注工具: {tool_id}", {{"tool_id", tool_id}}}, kScreenTag);
}

void ScreenAnnotation::enter_pointer_mode(bool restore_focus)
{
    // Kept because set_mode overwrites mode_, while the steps after it apply just when drawing was
    // left.
    const Mode old = mode_;
    if (old == Hidden && view_)
        view_->show();
    if (view_)
        view_->set_tool(QStringLiteral("cursor"));
    set_mode(Pointer, true, false);
    if (old != Drawing)
        return;
    if (restore_focus)
        restore_foreground();
    previous_foreground_ = 0;
    raise_toolbar();
}

void ScreenAnnotation::on_tool_changed(const QString& tool_id)
{
    if (mode_ == Inactive)
        return;
    if (tool_id != QLatin1String("cursor") && annotation_tools().contains(tool_id)) {
        enter_drawing_mode(tool_id);
        // Saved for drawing tools alone, so going back to the pointer does not replace the tool
        // that the "last" start setting picks.
        ToolSettingsManager::instance()->set_value(QStringLiteral("screen_annotation_last_tool"), tool_id);
    } else {
        enter_pointer_mode(true);
    }
    if (toolbar_)
        toolbar_->apply_capture_exclusion();
}

void ScreenAnnotation::select_pointer()
{
    if (toolbar_)
        toolbar_->set_current_tool(QStringLiteral("cursor"), false);
}

// Shown again, the layer comes back in pointer mode, whatever it was before: Drawing, Hidden,
// Pointer.
void ScreenAnnotation::toggle_hidden()
{
    if (mode_ == Inactive)
        return;
    if (mode_ == Hidden) {
        if (view_)
            view_->show();
        set_mode(Pointer, true, false);
        raise_toolbar();
        return;
    }
    // Leaving through the pointer tool first gives back the foreground and the Escape key before
    // the layer disappears.
    if (mode_ == Drawing && toolbar_)
        toolbar_->set_current_tool(QStringLiteral("cursor"), false);
    if (view_)
        view_->hide();
    set_mode(Hidden, false, true);
}

// Dereferences view_ unchecked; callers test it first.
void ScreenAnnotation::end_text_editing()
{
    if (QGraphicsTextItem* text = view_->editing_text_item())
        view_->end_text_edit(text);
}

// All drawings go in one command, so a single undo brings them back together. With no drawings
// nothing is pushed, though an open text edit and the selection are still ended.
void ScreenAnnotation::clear_drawings()
{
    if (mode_ == Inactive || !view_)
        return;
    end_text_editing();
    view_->smart_edit()->clear_selection(false);
    std::vector<ItemLeasePtr> leases;
    for (QGraphicsItem* item : view_->drawing_items())
        leases.push_back(make_item_lease(drawing_item(item)));
    if (leases.empty())
        return;
    // Counted before std::move empties the vector.
    const int count = int(leases.size());
    view_->canvas_scene()->undo_stack()->push(
        new BatchRemoveCommand(view_->canvas_scene(), std::move(leases), QStringLiteral("Clear Drawings")));
    log_debug({"屏幕标注已清空: {count} 个标注", {{"count", count}}}, kScreenTag);
}

void ScreenAnnotation::toggle_board()
{
    if (mode_ == Inactive)
        return;
    board_on_ = !board_on_;
    // A board turned on from pointer or hidden mode starts the pen, which also shows a hidden
    // layer. Turning it off leaves the mode as it is.
    if (board_on_ && mode_ != Drawing)
        select_tool(QStringLiteral("pen"));
    if (view_) {
        if (!board_on_) {
            view_->set_board(std::nullopt);
        } else {
            // Read before set_board, since afterwards a new board widget can't be told from an old
            // one; just a new one is restacked.
            const bool created = view_->board_widget() == nullptr;
            view_->set_board(QColor(Qt::white));
            if (created)
                restack_board();
        }
    }
    sync_toggle_buttons();
}

void ScreenAnnotation::toggle_cursor_highlight()
{
    set_cursor_highlight(!highlight_->enabled(), true);
}

// With save false the change lasts for this session and the stored choice stays.
void ScreenAnnotation::set_cursor_highlight(bool enabled, bool save)
{
    if (mode_ == Inactive)
        return;
    if (save)
        ToolSettingsManager::instance()->set_value(QStringLiteral("screen_annotation_cursor_highlight"), enabled);
    highlight_->set_view(view_);
    highlight_->set_enabled(enabled);
    sync_toggle_buttons();
}

void ScreenAnnotation::sync_toggle_buttons()
{
    if (toolbar_)
        toolbar_->set_toggle_buttons(board_on_, highlight_->enabled());
}

// An open text edit is ended before the stack moves, so the step is not taken in the middle of
// typing.
void ScreenAnnotation::undo()
{
    if (!view_)
        return;
    end_text_editing();
    view_->canvas_scene()->undo_stack()->undo();
}

void ScreenAnnotation::redo()
{
    if (!view_)
        return;
    end_text_editing();
    view_->canvas_scene()->undo_stack()->redo();
}

// Acts on a selected arrow; with no selection or another kind of item the cast gives null and
// nothing happens. The style is applied first because the after-state can only be read from the
// changed arrow.
void ScreenAnnotation::apply_arrow_style(const QString& style)
{
    if (!view_)
        return;
    auto* arrow = dynamic_cast<ArrowItem*>(view_->smart_edit()->selected_item());
    if (arrow == nullptr)
        return;
    const QVariantMap before = arrow_state(arrow);
    arrow->set_arrow_style(style);
    const QVariantMap after = arrow_state(arrow);
    // Choosing the style the arrow already has (or one that does not exist) is no edit.
    if (before == after)
        return;
    view_->canvas_scene()->undo_stack()->push(
        new EditItemCommand(make_item_lease(arrow), before, after, QString::fromUtf8("修改箭头样式")));
    arrow->update();
}

// Does nothing for an invisible toolbar, which is why start shows it before calling this.
void ScreenAnnotation::raise_toolbar()
{
    if (!toolbar_ || !toolbar_->isVisible())
        return;
    // The toolbar, raised last, ends above its own panels.
    for (QWidget* window : toolbar_->owned_windows()) {
        if (window->isVisible())
            desktop_->raise_to_top(native_of(window));
    }
    desktop_->raise_to_top(native_of(toolbar_));
}

void ScreenAnnotation::restack_board()
{
    if (!view_ || view_->board_widget() == nullptr)
        return;
    const QWidget* board = view_->board_widget();
    // Every other visible top-most window of the program keeps its order above the board.
    std::vector<platform::NativeWindow> own;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != board && widget->isVisible() && widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
            native_of(widget) != 0)
            own.push_back(native_of(widget));
    }
    // The list runs from top to bottom, with the board appended as the lowest: windows A over B
    // become A, B, board.
    std::vector<platform::NativeWindow> order = desktop_->stacking_order(own);
    order.push_back(native_of(board));
    desktop_->stack_in_order(order);
}

void ScreenAnnotation::watch_screen(QScreen* screen)
{
    connections_.push_back(connect(screen, &QScreen::geometryChanged, this, [this] { update_layer_geometry(); }));
}

// During start the toolbar is not visible yet, so this sizes the layer and leaves the toolbar to
// place_initially.
void ScreenAnnotation::update_layer_geometry()
{
    if (view_) {
        view_->update_geometry();
        const QRect g = view_->geometry();
        // A layer at x -1920, y 0, 3840 wide and 1080 high is logged as "-1920,0 3840x1080".
        log_debug({"屏幕标注图层: {geometry}",
                   {{"geometry", QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height())}}},
                  kScreenTag);
    }
    if (toolbar_ && toolbar_->isVisible())
        toolbar_->keep_on_screen();
}

void ScreenAnnotation::on_application_state_changed(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationActive || mode_ != Drawing)
        return;
    // Clicking into another application while drawing falls back to pointer mode without
    // pulling the foreground back.
    previous_foreground_ = 0;
    // The tool change ends in enter_pointer_mode(true), whose restore_foreground finds the 0 set
    // above and returns.
    if (toolbar_)
        toolbar_->set_current_tool(QStringLiteral("cursor"), false);
}

void ScreenAnnotation::prepare_for_capture()
{
    if (mode_ == Inactive)
        return;
    if (mode_ == Drawing && toolbar_)
        toolbar_->set_current_tool(QStringLiteral("cursor"), false);
    if (highlight_->enabled()) {
        // Off for this capture only: the stored choice brings it back at the next start.
        highlight_->set_view(view_);
        highlight_->set_enabled(false);
        if (toolbar_)
            toolbar_->set_toggle_buttons(board_on_, false);
    }
    if (view_ && view_->isVisible()) {
        // repaint paints at once, where update would wait for the event loop and the flush below
        // could run before the new picture exists.
        view_->viewport()->repaint();
        platform::integration().screen_grabber()->flush_before_grab();
    }
}

} // namespace velqa
