/*
 * Keeps a single constant table of button rows and answers three questions about it: the whole
 * table, one row by its id, and which ids of a list belong to action buttons. The span and the row
 * pointers given out point straight into the table, which has static storage, so callers may keep
 * them but never free them. The filter asks the lookup about each id in turn, so both share one
 * notion of a known id. Nothing here writes to the table once it is built, and the calls need no
 * particular order.
 */
#include "toolbar/toolbar_buttons.h"

namespace velqa {

namespace {

// The editor's and the pins' buttons in the order the bar makes them, then the names of the
// buttons screen annotation makes itself.
const ToolbarButton BUTTONS[] = {
    {.id = "long_screenshot",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Long screenshot"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Long screenshot"),
     .icon = "svg/长截图.svg",
     .width = 42},
    {.id = "save",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Save to file"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Save"),
     .icon = "svg/下载.svg",
     .width = 42},
    {.id = "quick_save",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Quick save without a dialog"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Quick save"),
     .icon = "svg/快速保存.svg",
     .width = 42},
    {.id = "upload",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Upload to cloud storage"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Upload"),
     .icon = "svg/上传.svg",
     .width = 42},
    {.id = "screenshot_translate",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Translate screenshot"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Screenshot translate"),
     .icon = "svg/翻译.svg",
     .width = 42},
    {.id = "text_recognize",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Recognize text"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Recognize text"),
     .icon = "svg/文字识别.svg",
     .width = 42},
    {.id = "scan_code",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Scan code"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Scan code"),
     .icon = "svg/扫码.svg",
     .width = 42},
    {.id = "gif",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Screen recording"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Screen recording"),
     .icon = "svg/gif.svg",
     .width = 42},
    {.id = "copy",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Copy image"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Copy"),
     .icon = "svg/copy.svg",
     .width = 42},
    {.id = "pen",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Pen tool (hold Shift for straight line)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Pen"),
     .icon = "svg/画笔.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::paint},
    {.id = "highlighter",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Highlighter (hold Shift for straight line)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Highlighter"),
     .icon = "svg/荧光笔.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::paint},
    {.id = "mosaic",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Mosaic (mouse wheel to resize)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Mosaic"),
     .icon = "svg/马赛克.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::mosaic},
    {.id = "spotlight",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Spotlight (dim outside the box)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Spotlight"),
     .icon = "svg/聚光灯.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::paint},
    {.id = "watermark",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Watermark"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Watermark"),
     .icon = "svg/水印.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::watermark},
    {.id = "arrow",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Draw arrow"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Arrow"),
     .icon = "svg/箭头.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::arrow},
    {.id = "number",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Number (Shift+scroll to change number)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Number"),
     .icon = "svg/序号.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::number},
    {.id = "rect",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Draw rectangle (hold Shift for square)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Rectangle"),
     .icon = "svg/方框.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::shape},
    {.id = "ellipse",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Draw ellipse (hold Shift for circle)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Ellipse"),
     .icon = "svg/圆框.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::shape},
    {.id = "text",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Add text"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Text"),
     .icon = "svg/文字.svg",
     .width = 38,
     .tool = true,
     .panel = ToolbarPanel::text},
    {.id = "eraser",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Eraser tool"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Eraser"),
     .icon = "svg/橡皮.svg",
     .width = 38,
     .tool = true},
    {.id = "undo",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Undo"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Undo"),
     .icon = "svg/撤回.svg",
     .width = 38},
    {.id = "redo",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Redo"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Redo"),
     .icon = "svg/复原.svg",
     .width = 38},
    {.id = "cancel",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Cancel screenshot (ESC)"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Cancel screenshot"),
     .icon = "svg/结束截图.svg",
     .width = 42,
     .tooltip_names_key = true},
    {.id = "pin",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Pin image"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Pin image"),
     .icon = "svg/钉图.svg",
     .width = 42},
    {.id = "confirm",
     .tooltip = VELQA_COMMAND_TEXT("Toolbar", "Confirm"),
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Confirm"),
     .icon = "svg/确定.svg",
     .width = 42},
    {.id = "annotation_pointer",
     .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Pass through"),
     .tooltip_names_key = true},
    {.id = "annotation_clear", .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Clear all")},
    {.id = "annotation_hide", .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Hide drawings")},
    {.id = "annotation_exit", .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Exit annotation")},
    {.id = "annotation_board", .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Board")},
    {.id = "annotation_cursor", .name = VELQA_COMMAND_TEXT("ToolbarLayoutDialog", "Cursor highlight")},
};

} // namespace

// Keeps the order of ids and looks each one up in the table, so the answer follows the bar's list
// and not the table. For example pen, copy, eraser, undo gives copy, undo. An id listed twice
// comes back twice, and an empty list gives an empty one. The template toolbar_button_faults
// passes this result on as the set of buttons that need a command row, so what is left out here is
// not checked there.
QStringList toolbar_action_ids(const QStringList& ids)
{
    QStringList actions;
    for (const QString& id : ids) {
        const ToolbarButton* face = find_toolbar_button(id);
        // The null test has to come first, since an id without a row yields no face to read; such
        // an id is dropped silently. The tool flag alone decides, not the panel: eraser opens no
        // panel but is still a tool and is left out, while the annotation_ rows, which have
        // neither icon nor width, leave the flag false and are kept as actions.
        if (face && !face->tool)
            actions << id;
    }
    return actions;
}

// Callers that walk this see the rows in table order, so moving a row changes the order they get.
// That includes the rows without an icon, whose icon pointer is null and whose width is 0; test
// the icon before using either.
std::span<const ToolbarButton> toolbar_buttons()
{
    // The span takes its length from the array type, so a row added to the table is counted
    // without any number to update here.
    return BUTTONS;
}

// Scans the table from the top and returns the first row whose id is equal, so ids must stay
// unique: a second row with the same id could never be found. The comparison is exact and
// case-sensitive, so undo finds its row and Undo finds none. The view is read only during the call
// and is not kept, so a temporary string may be passed.
const ToolbarButton* find_toolbar_button(QStringView id)
{
    // The loop variable must stay a reference: the address of a copy would dangle as soon as the
    // function returned. Ids are read as Latin-1, unlike the UTF-8 icon paths, so a new id should
    // stay within ASCII to match.
    for (const ToolbarButton& button : BUTTONS)
        if (id == QLatin1String(button.id))
            return &button;
    // Reached for an empty id too, since each row has a non-empty one; callers have to test for
    // null before reading a field.
    return nullptr;
}

} // namespace velqa
