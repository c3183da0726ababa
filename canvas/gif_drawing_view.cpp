#include "canvas/gif_drawing_view.h"

#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/gif_drawing_scene.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/item_lease.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "input/shortcut_manager.h"
#include "input/shortcut_matching.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <vector>

namespace velqa {

namespace {

const char* const kGifDrawingTag = "GIF";

QStringList shortcut_ids()
{
    QStringList ids = {QStringLiteral("inapp_delete"), QStringLiteral("inapp_undo"), QStringLiteral("inapp_redo")};
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs())
        ids << spec.settings_key;
    return ids;
}

InAppShortcutReader shortcut_reader()
{
    return [](const QString& id) {
        const ToolSettingsManager* settings = ToolSettingsManager::instance();
        return settings ? settings->inapp_shortcut(id) : QString();
    };
}

} // namespace

GifDrawingShortcutHandler::GifDrawingShortcutHandler(GifDrawingView* view)
    : view_(view), keys_(load_inapp_key_bindings(shortcut_ids(), shortcut_reader())),
      middle_clicks_(load_inapp_middle_click_bindings(shortcut_ids(), shortcut_reader()))
{
}

bool GifDrawingShortcutHandler::owns_widget(QWidget* widget)
{
    if (!view_)
        return false;
    if (widget == view_)
        return true;
    return view_->owns_widget_handler ? view_->owns_widget_handler(widget) : false;
}

bool GifDrawingShortcutHandler::is_active()
{
    return view_ && view_->isVisible() && !view_->passthrough();
}

bool GifDrawingShortcutHandler::handle_key(QInputEvent* event)
{
    if (event_key(event) == Qt::Key_Escape) {
        view_->request_tool(QStringLiteral("cursor"));
        return true;
    }
    if (shortcut_matches(event, QStringLiteral("inapp_undo"), keys_, middle_clicks_)) {
        view_->undo_stack()->undo();
        return true;
    }
    if (shortcut_matches(event, QStringLiteral("inapp_redo"), keys_, middle_clicks_)) {
        view_->undo_stack()->redo();
        return true;
    }
    if (shortcut_matches(event, QStringLiteral("inapp_delete"), keys_, middle_clicks_)) {
        if (SmartEditController* edit = view_->smart_edit())
            edit->delete_current_item(false);
        return true;
    }
    for (const ToolShortcutSpec& spec : annotation_tool_shortcut_specs()) {
        if (!shortcut_matches(event, spec.settings_key, keys_, middle_clicks_))
            continue;
        if (event_is_auto_repeat(event))
            return true;
        return view_->request_tool(spec.tool);
    }
    return false;
}

GifDrawingView::GifDrawingView(const QRect& geometry, bool with_shortcuts)
    : CanvasView(new GifDrawingScene(geometry.width(), geometry.height()), nullptr, false, false)
{
    scene_ = static_cast<GifDrawingScene*>(canvas_scene());
    scene_->setParent(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    set_class_style_sheet(this, QStringLiteral("background: transparent;"));
    setFocusPolicy(Qt::StrongFocus);
    setRenderHint(QPainter::Antialiasing);
    resetTransform();
    scene_->tool_controller()->add_tool_listener([this](const QString& tool_id) {
        set_passthrough(tool_id == QLatin1String("cursor"));
        emit tool_changed(tool_id);
    });
    setGeometry(geometry);
    set_passthrough(true);
    if (with_shortcuts) {
        shortcut_handler_ = std::make_unique<GifDrawingShortcutHandler>(this);
        ShortcutManager::instance()->register_handler(shortcut_handler_.get());
    }
}

GifDrawingView::~GifDrawingView()
{
    if (shortcut_handler_)
        ShortcutManager::instance()->unregister_handler(shortcut_handler_.get());
    shortcut_handler_.reset();
    owns_widget_handler = nullptr;
    tool_request_handler = nullptr;
}

// Click-through on X11 is an empty input region on the top-level window; drawing takes the whole
// window again.
void GifDrawingView::apply_input_region()
{
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    platform::integration().window_system()->set_input_region(
        winId(), passthrough_ ? std::vector<QRect>{} : std::vector<QRect>{QRect(QPoint(), size())});
}

void GifDrawingView::set_passthrough(bool on)
{
    passthrough_ = on;
    scene_->hit_rect()->setVisible(!on);
    apply_input_region();
    if (on) {
        emit passthrough_changed(true);
        log_debug(LogMessage("绘制层穿透=开"), kGifDrawingTag);
        return;
    }
    activateWindow();
    raise();
    emit passthrough_changed(false);
    log_debug(LogMessage("绘制层穿透=关"), kGifDrawingTag);
}

void GifDrawingView::set_tool(const QString& tool_id)
{
    scene_->tool_controller()->set_current_tool(tool_id);
}

bool GifDrawingView::request_tool(const QString& tool_id)
{
    if (tool_request_handler)
        return tool_request_handler(tool_id);
    if (tool_id != QLatin1String("cursor"))
        return false;
    set_tool(tool_id);
    return true;
}

void GifDrawingView::clear_drawings()
{
    // The selection goes first, while its item is still alive and in the scene, so that the
    // editor hears selection_changed(nullptr) before the items are dropped.
    if (SmartEditController* edit = smart_edit())
        edit->clear_selection(false);
    std::vector<std::shared_ptr<ItemLease>> leases;
    for (QGraphicsItem* item : scene_->items()) {
        if (item->parentItem() != nullptr || !scene_->is_drawing_item(item))
            continue;
        auto* drawing = drawing_item(item);
        if (!drawing)
            continue;
        leases.push_back(make_item_lease(drawing));
        scene_->removeItem(item);
    }
    undo_stack()->clear();
    leases.clear();
}

void GifDrawingView::set_geometry(const QRect& rect)
{
    setGeometry(rect);
    scene_->set_scene_rect(QRectF(0, 0, rect.width(), rect.height()));
}

CommandUndoStack* GifDrawingView::undo_stack() const
{
    return scene_->undo_stack();
}

void GifDrawingView::showEvent(QShowEvent* event)
{
    CanvasView::showEvent(event);
    apply_input_region();
}

void GifDrawingView::resizeEvent(QResizeEvent* event)
{
    CanvasView::resizeEvent(event);
    apply_input_region();
}

void GifDrawingView::mousePressEvent(QMouseEvent* event)
{
    if (passthrough_) {
        event->ignore();
        return;
    }
    CanvasView::mousePressEvent(event);
}

void GifDrawingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (passthrough_) {
        event->ignore();
        return;
    }
    CanvasView::mouseReleaseEvent(event);
}

void GifDrawingView::mouseMoveEvent(QMouseEvent* event)
{
    if (passthrough_) {
        event->ignore();
        return;
    }
    CanvasView::mouseMoveEvent(event);
}

void GifDrawingView::keyPressEvent(QKeyEvent* event)
{
    if (passthrough_) {
        event->ignore();
        return;
    }
    CanvasView::keyPressEvent(event);
}

} // namespace velqa
