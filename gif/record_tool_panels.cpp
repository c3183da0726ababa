/*
 * Wires four top-level settings windows to the recording toolbar and passes their changes on as
 * this class's own signals. Construction prepares the windows, connects them, maps tool ids to
 * them and then loads stored settings through context_.settings, which may be null. A change made
 * in a panel is stored where this class stores it and then announced; apply_drawing_style goes the
 * other way, with signals muted so that nothing loops back. Placement takes the bar and
 * popups_below from the shared context and leaves the arithmetic to panel_position.
 */
#include "gif/record_tool_panels.h"

#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "gif/dialog_placement.h"
#include "gif/record_bar_context.h"
#include "settings/tool_settings.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/text_settings_panel.h"
#include "ui/ui_scale_manager.h"

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// The panels are created with no parent passed, so each becomes a frameless tool window of its
// own. Showing one neither activates it nor gives it focus, which leaves the active window as it
// was.
void make_panel_window(QWidget* panel)
{
    panel->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setFocusPolicy(Qt::NoFocus);
    panel->hide();
}

} // namespace

RecordToolPanels::RecordToolPanels(RecordBarContext& context)
    : context_(context), paint_panel_(std::make_unique<PaintSettingsPanel>()),
      shape_panel_(std::make_unique<ShapeSettingsPanel>()), arrow_panel_(std::make_unique<ArrowSettingsPanel>()),
      text_panel_(std::make_unique<TextSettingsPanel>())
{
    // windows() reads the four owning pointers rather than tool_panels_, so it already works
    // before the map is filled.
    for (QWidget* panel : windows())
        make_panel_window(panel);
    connect_style_panels();
    connect_text_panel();
    // Rectangle and ellipse share a panel, so five ids lead to four windows. The map only borrows
    // the pointers.
    tool_panels_ = {{QStringLiteral("pen"), paint_panel_.get()},
                    {QStringLiteral("rect"), shape_panel_.get()},
                    {QStringLiteral("ellipse"), shape_panel_.get()},
                    {QStringLiteral("arrow"), arrow_panel_.get()},
                    {QStringLiteral("text"), text_panel_.get()}};
    load_tool_settings();
}

// Defined here because the header only forward-declares the panel classes, and unique_ptr needs
// the complete types to delete them.
RecordToolPanels::~RecordToolPanels() = default;

void RecordToolPanels::connect_style_panels()
{
    // The casts give the list one element type. The arrow panel is connected below through the
    // signals of its own class.
    for (BaseSettingsPanel* panel :
         {static_cast<BaseSettingsPanel*>(paint_panel_.get()), static_cast<BaseSettingsPanel*>(shape_panel_.get())}) {
        connect(panel, &BaseSettingsPanel::color_changed, this, &RecordToolPanels::color_changed);
        connect(panel, &BaseSettingsPanel::size_changed, this, &RecordToolPanels::width_changed);
        connect(panel, &BaseSettingsPanel::opacity_changed, this, &RecordToolPanels::opacity_changed);
    }
    ArrowSettingsPanel* arrow = arrow_panel_.get();
    connect(arrow, &ArrowSettingsPanel::color_changed, this, &RecordToolPanels::color_changed);
    connect(arrow, &ArrowSettingsPanel::size_changed, this, &RecordToolPanels::width_changed);
    connect(arrow, &ArrowSettingsPanel::opacity_changed, this, &RecordToolPanels::opacity_changed);
    connect(paint_panel_.get(), &PaintSettingsPanel::line_style_changed, this, &RecordToolPanels::on_line_style);
    connect(shape_panel_.get(), &ShapeSettingsPanel::line_style_changed, this, &RecordToolPanels::on_line_style);
    connect(arrow, &ArrowSettingsPanel::arrow_style_changed, this, &RecordToolPanels::on_arrow_style);
}

void RecordToolPanels::connect_text_panel()
{
    TextSettingsPanel* text = text_panel_.get();
    // Each text handler stores first and emits second, so a receiver that reads the stored
    // settings finds the new value.
    connect(text, &TextSettingsPanel::font_changed, this, [this](const QFont& font) {
        TextSettingsPanel::save_font(font);
        emit font_changed(font);
    });
    connect(text, &TextSettingsPanel::background_changed, this, [this](bool on, const QColor& color, int opacity) {
        TextSettingsPanel::save_background(on, color, opacity);
        emit background_changed(on, color, opacity);
    });
    connect(text, &TextSettingsPanel::outline_changed, this, [this](bool on, const QColor& color, double width) {
        TextSettingsPanel::save_outline(on, color, width);
        emit outline_changed(on, color, width);
    });
    connect(text, &TextSettingsPanel::shadow_changed, this, [this](bool on, const QColor& color) {
        TextSettingsPanel::save_shadow(on, color);
        emit shadow_changed(on, color);
    });
    // The text colour is passed on without being stored here, like the colours of the other
    // panels.
    connect(text, &TextSettingsPanel::color_changed, this, &RecordToolPanels::color_changed);
}

void RecordToolPanels::load_tool_settings()
{
    ToolSettingsManager* settings = context_.settings;
    try {
        // Without a settings manager this returns before the text panel's load_settings() as well,
        // and the panels keep the state they were built with.
        if (!settings)
            return;
        // A pen with no stored entry leaves the panel untouched; an entry without a line_style
        // counts as solid.
        if (const ToolSettings* pen = settings->find_tool_settings(QStringLiteral("pen")))
            paint_panel_->set_line_style(pen->value(QStringLiteral("line_style"), QStringLiteral("solid")).toString());
        if (const ToolSettings* arrow = settings->find_tool_settings(QStringLiteral("arrow")))
            arrow_panel_->set_arrow_style(
                arrow->value(QStringLiteral("arrow_style"), QStringLiteral("single")).toString());
        text_panel_->load_settings();
    } catch (const std::exception& e) {
        // A failure ends the loading at the step that threw. Values set before it stay, and
        // construction goes on.
        log_exception(e, LogMessage("加载绘制工具设置"), true);
    }
}

void RecordToolPanels::on_line_style(const QString& style)
{
    // The style is stored under the tool in use: with rect active it goes to rect, with no tool
    // active to pen. With arrow or text active nothing is stored, but the signal still goes out.
    const QString tool = context_.active_tool.value_or(QStringLiteral("pen"));
    try {
        if (context_.settings &&
            (tool == QLatin1String("rect") || tool == QLatin1String("ellipse") || tool == QLatin1String("pen")))
            context_.settings->update_tool_settings(tool, {{QStringLiteral("line_style"), style}}, true);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("保存线条样式"), true);
    }
    // Emitted outside the try block, so a failed save still changes the style being drawn with.
    emit line_style_changed(style);
}

void RecordToolPanels::on_arrow_style(const QString& style)
{
    try {
        if (context_.settings)
            context_.settings->update_tool_settings(QStringLiteral("arrow"), {{QStringLiteral("arrow_style"), style}},
                                                    true);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("保存箭头样式"), true);
    }
    emit arrow_style_changed(style);
}

QWidget* RecordToolPanels::panel(const QString& tool_id) const
{
    const auto found = tool_panels_.find(tool_id);
    return found == tool_panels_.end() ? nullptr : found->second;
}

std::vector<QWidget*> RecordToolPanels::windows() const
{
    return {paint_panel_.get(), shape_panel_.get(), arrow_panel_.get(), text_panel_.get()};
}

// Matches the panel windows themselves, not the widgets inside them; RecordToolbar::owns_widget
// climbs the parents to cover those.
bool RecordToolPanels::owns(const QWidget* widget) const
{
    const std::vector<QWidget*> panels = windows();
    return std::find(panels.begin(), panels.end(), widget) != panels.end();
}

void RecordToolPanels::open(const QString& tool_id)
{
    // Other open panels are left alone, so a caller that wants a single one calls hide_all()
    // first. An id without a panel does nothing.
    if (QWidget* shown = panel(tool_id)) {
        shown->show();
        shown->raise();
        position(shown);
    }
}

void RecordToolPanels::hide_all()
{
    for (QWidget* panel : windows())
        panel->hide();
}

void RecordToolPanels::reposition()
{
    // Hidden panels are skipped because open() places a panel whenever it shows one.
    for (QWidget* panel : windows())
        if (panel->isVisible())
            position(panel);
}

int RecordToolPanels::popup_extra_height() const
{
    // Size hints are used so that hidden panels count too. With hints of 90, 120, 150 and 180 and
    // a gap of 4 the result is 184. Starting from 0 also discards the -1 of an invalid hint.
    int tallest = 0;
    for (const QWidget* panel : windows())
        tallest = std::max(tallest, panel->sizeHint().height());
    return tallest == 0 ? 0 : tallest + ui_px(4);
}

void RecordToolPanels::apply_scale()
{
    paint_panel_->apply_scale();
    shape_panel_->apply_scale();
    arrow_panel_->apply_scale();
    text_panel_->apply_scale();
}

void RecordToolPanels::apply_drawing_style(const ToolController* style)
{
    if (!style)
        return;
    const ToolContext& ctx = style->context();
    for (BaseSettingsPanel* panel :
         {static_cast<BaseSettingsPanel*>(paint_panel_.get()), static_cast<BaseSettingsPanel*>(shape_panel_.get())}) {
        // Blocks the panel's signals for this pass of the loop; otherwise the setters could send
        // the values back out through the forwarded signals.
        const QSignalBlocker block(panel);
        panel->set_color(ctx.color);
        panel->set_size(int(ctx.width));
        // Opacity goes from a fraction to the panel's 0 to 255 scale and is truncated: 0.5 gives
        // 127. The width loses its fraction in the same way.
        panel->set_opacity(int(ctx.opacity * 255));
    }
    const QSignalBlocker block(arrow_panel_.get());
    arrow_panel_->set_color(ctx.color);
    arrow_panel_->set_size(int(ctx.width));
    arrow_panel_->set_opacity(int(ctx.opacity * 255));
}

QPoint RecordToolPanels::panel_position(QPoint at, QSize bar, QSize panel, bool below, const QRect& screen)
{
    // Example with a gap of 4, a bar 40 high, a panel 200 high and a screen from 0 to 1079, below
    // preferred: a bar at y 100 puts the panel at 144. At y 1000 it would end at 1244, so it goes
    // above, to 796.
    const int gap = ui_px(4);
    const int below_y = at.y() + bar.height() + gap;
    const int above_y = at.y() - panel.height() - gap;
    int y = 0;
    if (below)
        y = below_y + panel.height() <= screen.bottom() ? below_y
            : above_y >= screen.top()                   ? above_y
                                                        : screen.bottom() - panel.height();
    else
        y = above_y >= screen.top() ? above_y : below_y + panel.height() <= screen.bottom() ? below_y : screen.top();
    // The lower limit is applied first and the top last, so a panel taller than the screen starts
    // at the top edge and runs over the bottom.
    y = std::max(std::min(y, screen.bottom() - panel.height()), screen.top());
    // floor rounds toward the left even when the panel is wider than the bar: 301 against 400
    // gives -50, where integer division would give -49.
    const int centred = at.x() + int(std::floor((bar.width() - panel.width()) / 2.0));
    const int x = std::max(std::min(centred, screen.right() - panel.width()), screen.left());
    return {x, y};
}

void RecordToolPanels::position(QWidget* panel) const
{
    // The bar's top-left corner in global coordinates also picks the screen that the panel is kept
    // on.
    const QPoint at = context_.bar.mapToGlobal(QPoint(0, 0));
    panel->move(
        panel_position(at, context_.bar.size(), panel->sizeHint(), context_.popups_below, screen_geometry_at(at)));
}

} // namespace velqa
