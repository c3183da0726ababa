// The screenshot window as the meeting point of its toolbar, canvas and selection: the toolbar's
// signals become canvas styles and finishing actions, the selection keeps the toolbar beside it
// and hides it while it is dragged.

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/edit/mosaic_restyle.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/numbering.h"
#include "canvas/items/watermark_item.h"
#include "canvas/selection_model.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/number_tool.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "screenshot/action_tools.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_layouts.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace velqa {

namespace {

const char* const TAG = "ScreenshotWindow";
constexpr int PANEL_GAP = 5;

QVariantMap arrow_state(const ArrowItem* arrow)
{
    return {{QStringLiteral("start"), arrow->start},
            {QStringLiteral("end"), arrow->end},
            {QStringLiteral("control"), arrow->control},
            {QStringLiteral("control_modified"), arrow->control_modified},
            {QStringLiteral("arrow_style"), arrow->arrow_style}};
}

} // namespace

QPoint settings_panel_position(const QRect& toolbar, QSize panel, const QRect& screen)
{
    int x = toolbar.x();
    int y = toolbar.y() + toolbar.height() + PANEL_GAP;
    if (screen.isEmpty())
        return {x, y};
    if (y + panel.height() > screen.bottom() + 1)
        y = toolbar.y() - panel.height() - PANEL_GAP;
    if (x + panel.width() > screen.right() + 1)
        x = screen.left() + screen.width() - panel.width() - PANEL_GAP;
    return {x, y};
}

void ScreenshotWindow::build_toolbar()
{
    toolbar_ = new Toolbar(this, &screenshot_toolbar_definition());
    toolbar_->hide();
}

void ScreenshotWindow::update_toolbar_position()
{
    if (ended_ || !toolbar_ || toolbar_->isHidden() || !scene_ || !view_)
        return;
    const QRectF selection = scene_->selection_model()->rect();
    if (!(selection.width() > 0) || !(selection.height() > 0))
        return;
    const QRect mapped = view_->mapFromScene(selection).boundingRect();
    toolbar_->position_near(
        QRectF(mapped.left(), mapped.top(), mapped.right() - mapped.left(), mapped.bottom() - mapped.top()), view_);
    place_settings_panels();
}

// Window and desktop coordinates differ by the window's origin when a monitor lies left of or
// above the primary one: the screen is looked up and compared in window coordinates.
void ScreenshotWindow::place_settings_panels()
{
    const QPoint origin = geometry().topLeft();
    const QScreen* screen = QGuiApplication::screenAt(toolbar_->pos() + origin);
    const QRect screen_rect = screen ? screen->geometry().translated(-origin) : QRect();
    for (QWidget* panel : toolbar_->popups()) {
        if (!panel->isVisible() || panel->parentWidget() != this)
            continue;
        const QPoint target = settings_panel_position(toolbar_->geometry(), panel->size(), screen_rect);
        if (panel->pos() != target)
            panel->move(target);
    }
}

void ScreenshotWindow::show_toolbar()
{
    if (!toolbar_)
        return;
    toolbar_->show();
    toolbar_->raise();
    update_toolbar_position();
}

void ScreenshotWindow::connect_toolbar()
{
    Toolbar* bar = toolbar_;
    connect(bar, &Toolbar::tool_changed, this, &ScreenshotWindow::on_tool_changed);
    connect(bar, &Toolbar::color_changed, this, [this](const QColor& color) {
        if (!view_ || !scene_)
            return;
        if (!view_->apply_style_to_selection(color, std::nullopt, std::nullopt).handled)
            scene_->apply_style(color, std::nullopt, std::nullopt);
    });
    connect(bar, &Toolbar::stroke_width_changed, this, &ScreenshotWindow::on_stroke_width_changed);
    connect(bar, &Toolbar::opacity_changed, this, [this](int value) {
        if (!view_ || !scene_)
            return;
        const double opacity = value / 255.0;
        if (view_->apply_style_to_selection(std::nullopt, std::nullopt, opacity).handled)
            return;
        scene_->apply_style(std::nullopt, std::nullopt, opacity);
        view_->apply_opacity_to_edited_items(opacity);
    });
    connect(bar, &Toolbar::arrow_style_changed, this, &ScreenshotWindow::on_arrow_style_changed);
    connect(bar, &Toolbar::line_style_changed, this, [this](const QString& style) {
        log_debug({"line style change -> {style}", {{"style", style}}}, TAG);
        if (!view_)
            return;
        view_->apply_line_style(style);
        log_debug({"线条样式已更新: {style}", {{"style", style}}}, TAG);
    });
    connect(bar, &Toolbar::number_next_changed, this, [this](int value) {
        if (scene_)
            set_next_number_value(scene_, value, true);
    });
    connect(bar, &Toolbar::number_style_changed, this, [this](const QString& style) {
        if (view_ && scene_)
            apply_number_style(style, view_, scene_->undo_stack());
    });
    connect(bar, &Toolbar::mosaic_style_changed, this, [this](const QString& style) {
        if (view_ && apply_mosaic_style(style, view_))
            log_debug({"马赛克种类已更新: {style}", {{"style", style}}}, TAG);
    });
    connect(bar, &Toolbar::mosaic_block_size_changed, this, [this](int size) {
        if (view_ && apply_mosaic_block_size(size, view_))
            log_debug({"马赛克粒度已更新: {size}", {{"size", size}}}, TAG);
    });
    connect(bar, &Toolbar::watermark_requested, this, [this] {
        if (scene_)
            add_watermark(scene_, true);
    });
    connect(bar, &Toolbar::watermark_style_changed, this, [this](const QString& key, const QVariant& value) {
        if (scene_)
            apply_watermark_style(scene_, {{key, value}});
    });
    connect(bar, &Toolbar::watermark_text_changed, this, [this](const QString& text) {
        if (scene_)
            set_watermark_text(scene_, text);
    });
    connect(bar, &Toolbar::undo_clicked, this, [this] {
        if (scene_ && scene_->undo_stack()->canUndo())
            scene_->undo_stack()->undo();
    });
    connect(bar, &Toolbar::redo_clicked, this, [this] {
        if (scene_ && scene_->undo_stack()->canRedo())
            scene_->undo_stack()->redo();
    });
    connect(bar, &Toolbar::confirm_clicked, this, [this] {
        if (actions_)
            actions_->handle_copy();
    });
    connect(bar, &Toolbar::cancel_clicked, this, &ScreenshotWindow::close_session);
    const auto act = [this](void (ActionTools::*operation)()) {
        return [this, operation] {
            if (actions_)
                (actions_.get()->*operation)();
        };
    };
    connect(bar, &Toolbar::copy_clicked, this, act(&ActionTools::handle_copy));
    connect(bar, &Toolbar::quick_save_clicked, this, act(&ActionTools::handle_quick_save));
    connect(bar, &Toolbar::upload_clicked, this, act(&ActionTools::handle_upload));
    connect(bar, &Toolbar::pin_clicked, this, [this] {
        if (actions_)
            actions_->handle_pin(true);
    });
    connect(bar, &Toolbar::long_screenshot_clicked, this, &ScreenshotWindow::start_long_screenshot);
    connect(bar, &Toolbar::screenshot_translate_clicked, this, &ScreenshotWindow::start_screenshot_translate);
    connect(bar, &Toolbar::text_recognize_clicked, this, act(&ActionTools::handle_ocr));
    connect(bar, &Toolbar::scan_code_clicked, this, act(&ActionTools::handle_scan_code));
    connect(bar, &Toolbar::gif_record_clicked, this, &ScreenshotWindow::start_gif_recording);
}

void ScreenshotWindow::connect_text_styles()
{
    SmartEditController* edit = view_ ? view_->smart_edit() : nullptr;
    if (!edit)
        return;
    connect(toolbar_, &Toolbar::text_font_changed, this, [edit](const QFont& font) { edit->apply_text_font(font); });
    connect(toolbar_, &Toolbar::color_changed, this, [edit](const QColor& color) { edit->apply_text_color(color); });
    connect(toolbar_, &Toolbar::text_background_changed, this,
            [edit](bool on, const QColor& color, int opacity) { edit->apply_text_background(on, color, opacity); });
    connect(toolbar_, &Toolbar::text_outline_changed, this,
            [edit](bool on, const QColor& color, double width) { edit->apply_text_outline(on, color, width); });
    connect(toolbar_, &Toolbar::text_shadow_changed, this,
            [edit](bool on, const QColor& color) { edit->apply_text_shadow(on, color); });
}

void ScreenshotWindow::connect_scene()
{
    SelectionModel* model = scene_->selection_model();
    connect(scene_, &CanvasScene::selectionConfirmed, this, &ScreenshotWindow::on_selection_confirmed);
    connect(model, &SelectionModel::rectChanged, this, [this] { update_toolbar_position(); });
    connect(model, &SelectionModel::draggingChanged, this, &ScreenshotWindow::on_dragging_changed);
    if (settings_->screenshot_watermark_auto() && settings_->screenshot_watermark_last_on() &&
        !settings_->screenshot_watermark_text().isEmpty())
        connect(
            scene_, &CanvasScene::selectionConfirmed, this,
            [this] {
                if (scene_)
                    add_watermark(scene_, false);
            },
            Qt::SingleShotConnection);
    connect_text_styles();
}

void ScreenshotWindow::on_dragging_changed(bool dragging)
{
    if (ended_ || !toolbar_)
        return;
    if (dragging) {
        toolbar_->hide();
        toolbar_->hide_settings_panels();
        return;
    }
    const bool pending = !requested_action_.isEmpty() && requested_action_ != QLatin1String("edit");
    if (scene_ && scene_->selection_model()->is_confirmed() && !pending)
        show_toolbar();
}

void ScreenshotWindow::on_tool_changed(const QString& tool_id)
{
    if (!scene_ || !toolbar_)
        return;
    scene_->set_current_tool(tool_id);
    if (ToolController* controller = scene_->tool_controller()) {
        const DrawingStyle style{controller->color, controller->width, controller->opacity};
        const QSignalBlocker blocker(toolbar_);
        toolbar_->open_tool_panel(tool_id, &style, scene_);
    }
    place_settings_panels();
    QTimer::singleShot(0, this, [this] {
        if (view_)
            view_->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void ScreenshotWindow::on_stroke_width_changed(int width)
{
    if (!view_ || !scene_ || !scene_->tool_controller())
        return;
    if (view_->apply_style_to_selection(std::nullopt, width, std::nullopt).handled)
        return;
    ToolController* controller = scene_->tool_controller();
    const double before = std::max(controller->width, 1.0);
    scene_->apply_style(std::nullopt, width, std::nullopt);
    const double after = std::max(controller->width, 1.0);
    if (std::abs(after / before - 1.0) > 1e-6)
        view_->scale_edited_items(after / before);
    if (ToolCursor* cursor = view_->tool_cursor())
        cursor->refresh();
}

void ScreenshotWindow::on_arrow_style_changed(const QString& style)
{
    if (!view_ || !scene_)
        return;
    auto* arrow = dynamic_cast<ArrowItem*>(view_->current_item());
    if (!arrow)
        return;
    const QVariantMap before = arrow_state(arrow);
    arrow->set_arrow_style(style);
    const QVariantMap after = arrow_state(arrow);
    if (CommandUndoStack* stack = scene_->undo_stack())
        stack->push(new EditItemCommand(make_item_lease(arrow), before, after, QStringLiteral("修改箭头样式")));
    arrow->update();
    log_debug({"箭头样式已更新: {style}", {{"style", style}}}, TAG);
}

} // namespace velqa
