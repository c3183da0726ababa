/*
 * Keeps the tool buttons in step with active_tool in the shared context, which is the one record
 * of the chosen tool; the check marks are derived from it. A click goes through request_tool,
 * which changes that record, closes the popups, opens the tool's panel and announces the choice.
 * set_current_tool and clear_tool change the record without a signal, so the drawing layer can
 * report its state without being called back.
 */
#include "gif/record_drawing_controls.h"

#include "gif/record_bar_context.h"
#include "gif/record_tool_panels.h"
#include "ui/i18n.h"

#include <QPushButton>

namespace velqa {

namespace {

// The id is the value stored in active_tool and sent with tool_selected; the tooltip is source
// text, translated when the button is made.
struct ToolRow {
    const char* id;
    const char* icon;
    const char* tooltip;
};

// The drawing tools, in the order of their buttons.
constexpr ToolRow kTools[] = {
    {"pen", "画笔.svg", "画笔"},   {"rect", "方框.svg", "矩形"}, {"ellipse", "圆框.svg", "椭圆"},
    {"arrow", "箭头.svg", "箭头"}, {"text", "文字.svg", "文字"}, {"eraser", "橡皮.svg", "橡皮擦"},
};

} // namespace

RecordDrawingControls::RecordDrawingControls(RecordBarContext& context, RecordToolPanels& panels)
    : context_(context), panels_(panels)
{
}

void RecordDrawingControls::add_tool_buttons()
{
    for (const ToolRow& tool : kTools) {
        QPushButton* button = context_.icons.add(context_.row, QString::fromUtf8(tool.icon),
                                                 velqa::tr(tool.tooltip, kRecordToolbarContext));
        button->setCheckable(true);
        const QString id = QString::fromLatin1(tool.id);
        tool_buttons_.emplace_back(id, button);
        connect(button, &QPushButton::clicked, this, [this, id] {
            // With the pen active, a click on the pen asks for "cursor" and so ends drawing; a
            // click on the arrow asks for "arrow".
            request_tool(context_.active_tool == id ? QStringLiteral("cursor") : id);
            // Qt has already flipped the clicked button's check mark before this runs, so the
            // marks are set again from active_tool whatever request_tool did.
            update_tool_buttons();
        });
    }
}

void RecordDrawingControls::add_history_buttons()
{
    QPushButton* undo =
        context_.icons.add(context_.row, QStringLiteral("撤回.svg"), velqa::tr("撤销", kRecordToolbarContext));
    connect(undo, &QPushButton::clicked, this, &RecordDrawingControls::undo_requested);
    QPushButton* redo =
        context_.icons.add(context_.row, QStringLiteral("复原.svg"), velqa::tr("重做", kRecordToolbarContext));
    connect(redo, &QPushButton::clicked, this, &RecordDrawingControls::redo_requested);
}

const std::optional<QString>& RecordDrawingControls::active_tool() const
{
    return context_.active_tool;
}

QPushButton* RecordDrawingControls::tool_button(const QString& tool_id) const
{
    for (const auto& [id, button] : tool_buttons_)
        if (id == tool_id)
            return button;
    return nullptr;
}

void RecordDrawingControls::update_tool_buttons()
{
    // An empty optional equals no id, so without a tool every button is unchecked.
    for (const auto& [id, button] : tool_buttons_)
        button->setChecked(context_.active_tool == id);
}

void RecordDrawingControls::clear_tool()
{
    context_.active_tool.reset();
    update_tool_buttons();
}

void RecordDrawingControls::set_current_tool(const std::optional<QString>& tool)
{
    // An empty string counts as no tool, the same as an empty optional.
    if (tool && !tool->isEmpty())
        context_.active_tool = tool;
    else
        context_.active_tool.reset();
    update_tool_buttons();
    if (!context_.active_tool)
        context_.frame.hide_popups();
}

bool RecordDrawingControls::request_tool(const QString& tool_id)
{
    if (tool_id == QLatin1String("cursor")) {
        clear_tool();
        context_.frame.hide_popups();
        emit deactivate_requested();
        return true;
    }
    // Tested before anything changes, so an unknown id leaves the tool, the popups and the marks
    // as they were.
    if (!tool_button(tool_id))
        return false;
    // The tool already in use counts as success, but its panel is not opened again and no signal
    // is sent.
    if (context_.active_tool == tool_id)
        return true;
    context_.active_tool = tool_id;
    update_tool_buttons();
    // The old popups close before the new panel opens; the other way round, this call could close
    // the new panel too.
    context_.frame.hide_popups();
    panels_.open(tool_id);
    emit tool_selected(tool_id);
    return true;
}

} // namespace velqa
