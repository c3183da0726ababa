/*
 * Builds the drawing surface: one graphics scene that holds the background image and the
 * selection, with the undo stack and the tool controller wired up in the constructor. The tools
 * reach the scene, selection, undo stack and settings through one shared context. Tool and style
 * changes pass through the scene to the controller, and signals go out so that the cursor can
 * follow. An export renders this same scene with a flag raised, and the drawn items of an area are
 * put in order by reading the undo stack.
 */
#include "canvas/canvas_scene.h"

#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/items/background_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/spotlight_item.h"
#include "canvas/items/watermark_item.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "canvas/tools/arrow_tool.h"
#include "canvas/tools/cursor_tool.h"
#include "canvas/tools/ellipse_tool.h"
#include "canvas/tools/eraser_tool.h"
#include "canvas/tools/highlighter_tool.h"
#include "canvas/tools/mosaic_tool.h"
#include "canvas/tools/number_tool.h"
#include "canvas/tools/pen_tool.h"
#include "canvas/tools/rect_tool.h"
#include "canvas/tools/spotlight_tool.h"
#include "canvas/tools/text_tool.h"
#include "canvas/tools/tool_controller.h"
#include "canvas/tools/watermark_tool.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"

#include <QDebug>
#include <QGraphicsEllipseItem>
#include <QHash>
#include <QSet>
#include <QSettings>

#include <algorithm>

namespace velqa {

namespace {

QString rect_text(const QRectF& rect)
{
    QString text;
    // The debug stream is a temporary, so the text is complete once this statement ends; the
    // trailing space it adds is trimmed off.
    QDebug(&text) << rect;
    return text.trimmed();
}

} // namespace

CanvasScene::CanvasScene(const QImage& image, const QRectF& scene_rect, bool with_mosaic)
    : QGraphicsScene(nullptr), scene_rect_(scene_rect), with_mosaic_(with_mosaic)
{
    selection_model_ = new SelectionModel(this);
    background_item_ = new BackgroundItem(image, scene_rect_);
    selection_item_ = new SelectionItem(selection_model_);
    background_item_->setZValue(0);
    // Items with a z value between 0 and 101 lie above the image and below the selection.
    selection_item_->setZValue(101);
    addItem(background_item_);
    addItem(selection_item_);
    setSceneRect(scene_rect_);
    log_debug({"场景创建完成: scene_rect={scene_rect}, sceneRect()={scene_rect_actual}",
               {{"scene_rect", rect_text(scene_rect_)}, {"scene_rect_actual", rect_text(sceneRect())}}},
              "CanvasScene");

    // A watermark covers the selection, wherever it goes.
    connect(selection_model_, &SelectionModel::rectChanged, this, [this](const QRectF& rect) {
        // Looked up at each change, since a watermark can come and go while the scene lives;
        // without one nothing happens.
        if (WatermarkItem* watermark = find_watermark_item(this))
            watermark->set_scene_rect(rect);
    });

    undo_stack_ = new CommandUndoStack(this);
    // Undo and redo move the index as well as new commands do, so the number cursor is refreshed
    // for all three.
    connect(undo_stack_, &QUndoStack::indexChanged, this, [this] { emit_number_cursor_update(); });

    settings_ = ToolSettingsManager::instance();
    ToolContext context;
    context.scene = this;
    context.selection_model = selection_model_;
    context.undo_stack = undo_stack_;
    context.settings = settings_;
    tool_controller_ = std::make_unique<ToolController>(context);
    tool_controller_->add_tool_listener([this](const QString& id) { emit cursor_tool_update_requested(id, false); });
    // The tools must be registered before one of them can be made current.
    register_tools();
    tool_controller_->set_current_tool("cursor");
}

CanvasScene::~CanvasScene()
{
    // Commands drop their leases before the items go, so no lease frees a scene-owned item.
    undo_stack_->clear();
    clear();
    view_ = nullptr;
    // Released last, because clearing the undo stack can signal an index change, and that handler
    // asks the controller for its current tool.
    tool_controller_.reset();
}

CanvasView* CanvasScene::view() const
{
    return view_;
}

void CanvasScene::set_view(CanvasView* view)
{
    view_ = view;
}

void CanvasScene::register_tools()
{
    ToolController& tools = *tool_controller_;
    tools.register_tool(std::make_unique<CursorTool>());
    tools.register_tool(std::make_unique<PenTool>("solid"));
    tools.register_tool(std::make_unique<RectTool>("solid"));
    tools.register_tool(std::make_unique<EllipseTool>("solid"));
    tools.register_tool(std::make_unique<ArrowTool>("single"));
    tools.register_tool(std::make_unique<TextTool>());
    tools.register_tool(std::make_unique<NumberTool>());
    tools.register_tool(std::make_unique<HighlighterTool>());
    if (with_mosaic_)
        tools.register_tool(std::make_unique<MosaicTool>());
    tools.register_tool(std::make_unique<SpotlightTool>());
    tools.register_tool(std::make_unique<WatermarkTool>());
    tools.register_tool(std::make_unique<EraserTool>());
}

// Does nothing unless the number tool is current. The null test matters because the undo stack is
// connected before the controller exists.
void CanvasScene::emit_number_cursor_update()
{
    Tool* current = tool_controller_ ? tool_controller_->current_tool() : nullptr;
    if (current && current->name() == QLatin1String("number"))
        emit cursor_tool_update_requested("number", true);
}

void CanvasScene::set_current_tool(const QString& tool_id)
{
    tool_controller_->set_current_tool(tool_id);
}

void CanvasScene::apply_style(std::optional<QColor> color, std::optional<double> stroke_width,
                              std::optional<double> opacity)
{
    // The controller takes the style first, then the cursor is told. An unset value sends no
    // signal, and a change of stroke width alone sends none from here.
    tool_controller_->apply_style(color, stroke_width, opacity);
    if (color)
        emit cursor_color_update_requested(*color);
    if (opacity)
        emit cursor_opacity_update_requested();
}

void CanvasScene::confirm_selection()
{
    // The model is confirmed before the signal goes out, so listeners already find the confirmed
    // selection.
    selection_model_->confirm_current();
    selection_item_->show();
    emit selectionConfirmed();
}

void CanvasScene::confirm_selection(const QRectF& rect)
{
    selection_model_->confirm(rect);
    selection_item_->show();
    emit selectionConfirmed();
}

void CanvasScene::refresh_numbers(bool refresh_cursor)
{
    if (refresh_cursor)
        emit_number_cursor_update();
}

void CanvasScene::save_watermark_state()
{
    if (!settings_)
        return;
    const WatermarkItem* watermark = find_watermark_item(this);
    const QString path = QStringLiteral("app/screenshot_watermark_last_on");
    // A missing watermark and one with empty text are both stored as false. Without a store for
    // this path nothing is saved.
    if (QSettings* store = settings_->store_for_path(path))
        store->setValue(path, watermark && !watermark->text().isEmpty());
}

void CanvasScene::render_export(QPainter* painter, const QRectF& target, const QRectF& source)
{
    // The earlier value is put back afterwards, so an export started within another one does not
    // lower the flag while the outer one is still painting.
    const bool outer = painting_export_;
    painting_export_ = true;
    render(painter, target, source, Qt::KeepAspectRatio);
    painting_export_ = outer;
}

// Collects the top-level items whose bounding rectangles meet the area, leaves out the scene's own
// helpers and sorts the rest by when they were first added. Since bounding rectangles decide, an
// item can be taken although none of its visible strokes lie inside.
QList<QGraphicsItem*> CanvasScene::drawing_items_in(const QRectF& rect) const
{
    QList<QGraphicsItem*> taken;
    QSet<QGraphicsItem*> seen;
    for (QGraphicsItem* hit : items(rect, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        // Several children of one group can be hit; each is traced to its top-level item, and the
        // set keeps that item from being listed twice.
        QGraphicsItem* item = top_level_item(hit);
        if (item == background_item_ || item == selection_item_ || seen.contains(item))
            continue;
        // Only ellipses are held to this limit: one at z 10000 is left out, one at 9999 is kept,
        // and other kinds of item pass whatever their z value.
        if (dynamic_cast<QGraphicsEllipseItem*>(item) && item->zValue() >= 10000)
            continue;
        if (dynamic_cast<SpotlightCurtain*>(item))
            continue;
        seen.insert(item);
        taken.append(item);
    }
    QHash<QGraphicsItem*, int> first_add;
    // Commands from the index upwards are undone, so only those below it count.
    for (int i = 0; i < undo_stack_->index(); ++i) {
        const auto* add = dynamic_cast<const AddItemCommand*>(undo_stack_->command(i));
        // A removal must not count as the moment an item was drawn, even where it passes the cast
        // above.
        if (!add || dynamic_cast<const RemoveItemCommand*>(add))
            continue;
        // The first add wins, so an item that was added again keeps its original place.
        if (QGraphicsItem* item = add->item(); item && !first_add.contains(item))
            first_add.insert(item, i);
    }
    // Items without an add command get this value, which is higher than any recorded position, and
    // so come last. With an index of 3, items added by commands 0 and 2 come first, in that order,
    // then the unrecorded ones; the stable sort leaves those in the topmost-first order of the
    // search.
    const int last = undo_stack_->index();
    std::stable_sort(taken.begin(), taken.end(), [&](QGraphicsItem* a, QGraphicsItem* b) {
        return first_add.value(a, last) < first_add.value(b, last);
    });
    log_debug({"选区内绘制项目: {item_count} 个（已按绘制顺序排列）", {{"item_count", taken.size()}}}, "Scene");
    return taken;
}

} // namespace velqa
