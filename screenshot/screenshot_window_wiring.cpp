// The screenshot window as the meeting point of its toolbar, canvas and selection: the toolbar's
// signals become canvas styles and finishing actions, the selection keeps the toolbar beside it
// and hides it while it is dragged.

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/watermark_item.h"
#include "canvas/selection_model.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/screenshot_shortcut_handler.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_style_wiring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace velqa {

namespace {

const char* const WIRING_TAG = "ScreenshotWindow";
constexpr int PANEL_GAP = 5;

// Asks hand_off_accepted anew on each call, so the answer is the one at the time the toolbar is
// built. Withholding a button does not replace the checks in start_gif_recording and
// start_long_screenshot, which dispatch_action reaches without any button.
QStringList withheld_hand_off_buttons()
{
    static const std::pair<const char*, HandOff> buttons[] = {{"text_recognize", HandOff::TextRecognition},
                                                              {"scan_code", HandOff::CodeScan},
                                                              {"screenshot_translate", HandOff::ImageTranslation},
                                                              {"gif", HandOff::GifRecording},
                                                              {"long_screenshot", HandOff::ScrollCapture}};
    QStringList withheld;
    for (const auto& [id, kind] : buttons)
        if (!hand_off_accepted(kind))
            withheld << QString::fromLatin1(id);
    return withheld;
}

} // namespace

QPoint settings_panel_position(const QRect& toolbar, QSize panel, const QRect& screen)
{
    int x = toolbar.x();
    int y = toolbar.y() + toolbar.height() + PANEL_GAP;
    // With no screen to compare against, the panel stays below the toolbar.
    if (screen.isEmpty())
        return {x, y};
    // QRect::bottom() is the last row inside, so the edge is one further. On a screen 1080 high, a
    // toolbar at y 1000 and 40 high puts a panel of 200 at 1045; it would end at 1245, so it goes
    // to 1000 - 200 - 5 = 795.
    if (y + panel.height() > screen.bottom() + 1)
        y = toolbar.y() - panel.height() - PANEL_GAP;
    // On a screen 1920 wide, a panel of 300 at x 1700 would end at 2000 and moves to 1920 - 300 -
    // 5 = 1615.
    if (x + panel.width() > screen.right() + 1)
        x = screen.left() + screen.width() - panel.width() - PANEL_GAP;
    return {x, y};
}

// Building comes before connecting, which reads toolbar_. After the session ended, or without a
// scene, nothing is built and the result can be null, so callers have to check it.
Toolbar* ScreenshotWindow::ensure_toolbar()
{
    if (!toolbar_ && !ended_ && scene_) {
        build_toolbar();
        connect_toolbar();
    }
    return toolbar_;
}

void ScreenshotWindow::build_toolbar()
{
    toolbar_ = new Toolbar(this, &screenshot_toolbar_definition());
    // A button whose capture would go nowhere is not offered.
    toolbar_->withhold_buttons(withheld_hand_off_buttons());
    // Hidden explicitly, because Qt shows a child that was not when its parent is shown.
    toolbar_->hide();
}

void ScreenshotWindow::update_toolbar_position()
{
    // A hidden toolbar is not moved, so the many rectangle changes of a drag cost little here, and
    // show_toolbar has to show it before asking for a position.
    if (ended_ || !toolbar_ || toolbar_->isHidden() || !scene_ || !view_)
        return;
    const QRectF selection = scene_->selection_model()->rect();
    // Written as a negated comparison so that a width or height that is not a number is turned
    // away along with zero and negative ones.
    if (!(selection.width() > 0) || !(selection.height() > 0))
        return;
    const QRect mapped = view_->mapFromScene(selection).boundingRect();
    // QRect::right() is left plus width minus one, so the size passed on is one less than
    // mapped's: 100 pixels from x 10 give right 109 and a width of 99. The coordinates are the
    // view's, which is why view_ goes with them.
    toolbar_->position_near(
        QRectF(mapped.left(), mapped.top(), mapped.right() - mapped.left(), mapped.bottom() - mapped.top()), view_);
    // Last, because the panels are placed from the toolbar's new geometry.
    place_settings_panels();
}

// Window and desktop coordinates differ by the window's origin when a monitor lies left of or
// above the primary one: the screen is looked up and compared in window coordinates.
void ScreenshotWindow::place_settings_panels()
{
    // With a second monitor to the left the origin may be (-1920, 0): a toolbar at (100, 50) in
    // the window is looked up at (-1820, 50), and that monitor's rectangle is shifted back to
    // start at (0, 0).
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QScreen* screen = QGuiApplication::screenAt(toolbar_->pos() + origin);
    const QRect screen_rect = screen ? screen->geometry().translated(-origin) : QRect();
    for (QWidget* panel : toolbar_->panels().popups()) {
        // A panel with another parent has its position in other coordinates, so the target worked
        // out here would not fit it.
        if (!panel->isVisible() || panel->parentWidget() != this)
            continue;
        const QPoint target = settings_panel_position(toolbar_->geometry(), panel->size(), screen_rect);
        if (panel->pos() != target)
            panel->move(target);
    }
}

void ScreenshotWindow::show_toolbar()
{
    if (!ensure_toolbar())
        return;
    // Shown before it is placed, since update_toolbar_position leaves a hidden toolbar alone.
    toolbar_->show();
    toolbar_->raise();
    update_toolbar_position();
}

// Meant to run once per toolbar, as ensure_toolbar does; a second run would make each change count
// twice.
void ScreenshotWindow::connect_toolbar()
{
    Toolbar* bar = toolbar_;
    ToolbarPanels* panels = &bar->panels();
    connect(bar, &Toolbar::tool_changed, this, &ScreenshotWindow::on_tool_changed);
    connect_drawing_style(*panels, this,
                          {.color =
                               [this](const QColor& color) {
                                   if (!view_ || !scene_)
                                       return;
                                   // Selected annotations come first. Only when they do not take
                                   // the colour does it become the scene's style, so recolouring
                                   // an annotation leaves the style for new drawing as it was.
                                   // Width and opacity follow the same order.
                                   if (!view_->apply_style_to_selection(color, std::nullopt, std::nullopt).handled)
                                       scene_->apply_style(color, std::nullopt, std::nullopt);
                               },
                           .width = [this](int width) { on_stroke_width_changed(width); },
                           .opacity =
                               [this](int value) {
                                   if (!view_ || !scene_)
                                       return;
                                   // The panel gives 0 to 255, the canvas takes 0 to 1: 128
                                   // becomes about 0.502.
                                   const double opacity = value / 255.0;
                                   if (view_->apply_style_to_selection(std::nullopt, std::nullopt, opacity).handled)
                                       return;
                                   scene_->apply_style(std::nullopt, std::nullopt, opacity);
                                   view_->apply_opacity_to_edited_items(opacity);
                               }});
    // Passed as functions, so the handlers read view_ and scene_ at the time of the change instead
    // of keeping pointers from now.
    connect_toolbar_styles(panels, &bar->watermark(), this, {[this] { return view_; }, [this] { return scene_; }});
    // A button runs the editor's command row it stands for, the one its key runs.
    bar->set_button_commands({.run =
                                  [this](const QString& button) {
                                      // Looked up at each press, so the toolbar can be built while
                                      // there is no shortcut handler.
                                      if (shortcuts_)
                                          shortcuts_->run_button(button);
                                  },
                              .face = [this](const QString& button) -> std::optional<CommandButtonFace> {
                                  if (!shortcuts_)
                                      return std::nullopt;
                                  return shortcuts_->button_face(button);
                              }});
}

void ScreenshotWindow::connect_scene()
{
    SelectionModel* model = scene_->selection_model();
    connect(scene_, &CanvasScene::selectionConfirmed, this, &ScreenshotWindow::on_selection_confirmed);
    connect(model, &SelectionModel::rectChanged, this, [this] { update_toolbar_position(); });
    connect(model, &SelectionModel::draggingChanged, this, &ScreenshotWindow::on_dragging_changed);
    // Connected after on_selection_confirmed and so called after it, yet the watermark is still in
    // place before a requested action runs, because that action waits for the next turn of the
    // event loop. The connection serves one confirmation only, so confirming again adds no second
    // watermark.
    if (settings_->screenshot_watermark_auto() && settings_->screenshot_watermark_last_on() &&
        !settings_->screenshot_watermark_text().isEmpty())
        connect(
            scene_, &CanvasScene::selectionConfirmed, this,
            [this] {
                if (scene_)
                    add_watermark(scene_, false);
            },
            Qt::SingleShotConnection);
}

void ScreenshotWindow::on_dragging_changed(bool dragging)
{
    if (ended_)
        return;
    if (dragging) {
        // Uses toolbar_ as it is: dragging does not build a toolbar just to hide it.
        if (toolbar_) {
            toolbar_->hide();
            toolbar_->panels().hide_settings_panels();
        }
        return;
    }
    // While a requested action waits, the end of the drag must not bring up the toolbar;
    // on_selection_confirmed decides about that. For example, "copy" keeps it hidden here, "edit"
    // does not.
    const bool pending = !requested_action_.isEmpty() && requested_action_ != QLatin1String("edit");
    if (scene_ && scene_->selection_model()->is_confirmed() && !pending)
        show_toolbar();
}

void ScreenshotWindow::on_tool_changed(const QString& tool_id)
{
    if (!scene_ || !toolbar_)
        return;
    // The scene changes tool first, so the style read from its controller below is the one the
    // panel should open with. That style is a local, valid only during the call to
    // open_tool_panel.
    scene_->set_current_tool(tool_id);
    if (ToolController* controller = scene_->tool_controller()) {
        const DrawingStyle style{controller->color, controller->width, controller->opacity};
        toolbar_->open_tool_panel(tool_id, &style, scene_);
    }
    place_settings_panels();
    // The keyboard focus goes back to the canvas once the current event is handled, and view_ is
    // checked then because the session may have been torn down meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (view_)
            view_->setFocus(Qt::ActiveWindowFocusReason);
    });
}

void ScreenshotWindow::show_cursor_tool()
{
    if (!toolbar_ || toolbar_->current_tool().isEmpty())
        return;
    // The scene has the cursor already: the toolbar only lets go of its tool and its panel.
    const QSignalBlocker blocker(toolbar_);
    // With the signals blocked, tool_changed cannot reach on_tool_changed, which would set the
    // scene's tool again and queue a change of focus.
    toolbar_->set_current_tool(QStringLiteral("cursor"), false);
}

void ScreenshotWindow::on_stroke_width_changed(int width)
{
    if (!view_ || !scene_ || !scene_->tool_controller())
        return;
    if (view_->apply_style_to_selection(std::nullopt, width, std::nullopt).handled)
        return;
    ToolController* controller = scene_->tool_controller();
    // Widths below 1 count as 1, which rules out a division by zero: going from 4 to 6 scales the
    // edited items by 1.5, while 0.5 to 1 gives a ratio of 1 and no scaling. The new width is read
    // back from the controller, so the ratio follows what the scene really took.
    const double before = std::max(controller->width, 1.0);
    scene_->apply_style(std::nullopt, width, std::nullopt);
    const double after = std::max(controller->width, 1.0);
    if (std::abs(after / before - 1.0) > 1e-6)
        view_->scale_edited_items(after / before);
    if (ToolCursor* cursor = view_->tool_cursor())
        cursor->refresh();
}

} // namespace velqa
