/*
 * Maps keys and toolbar buttons to ScreenAnnotation calls through one table, COMMANDS. A key press
 * reaches handle_key, which picks a scope from whether a text is being edited and lets
 * run_key_commands look for a row with that scope and key. A toolbar button comes in through
 * run_screen_annotation_button and is looked up in the same rows by its button name, so both
 * routes end in the same call. The handler stores no drawing state: it asks the controller for the
 * mode and the view at each event.
 */
#include "annotation/screen_annotation_shortcuts.h"

#include "annotation/annotation_view.h"
#include "annotation/screen_annotation.h"
#include "canvas/edit/smart_edit_controller.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar_buttons.h"
#include "toolbar/toolbar_layout_text.h"

#include <QInputEvent>

namespace velqa {

namespace screen_annotation_commands_table {

using State = ScreenAnnotationKeyState;
using screen_annotation_key_scope::drawing;
using screen_annotation_key_scope::typing;

// A held tool key selects its tool once; the repeats are swallowed.
template <SettingKeyId key> bool choose_tool(ScreenAnnotation& annotation, const State& s)
{
    if (!s.repeat)
        annotation.select_tool(tool_of_key(key));
    return true;
}

// One template argument feeds both the binding and choose_tool, so a row can't listen to one
// tool's key and select another. These rows name no button, as tool changes on the toolbar arrive
// through its tool_changed signal.
template <SettingKeyId key> constexpr ScreenAnnotationCommand tool_row(const char* id)
{
    return {.id = id, .key = key, .key_scopes = drawing, .run = choose_tool<key>};
}

// Escape is fixed instead of coming from a setting, so the way back to the pointer does not depend
// on the configured shortcuts.
constexpr int ESCAPE_KEYS[] = {Qt::Key_Escape};

// The tools are the pointer and those the layer draws with (ScreenAnnotation::annotation_tools).
const ScreenAnnotationCommand COMMANDS[] = {
    {.id = "pointer",
     .fixed_keys = ESCAPE_KEYS,
     .key_scopes = drawing | typing,
     .button = "annotation_pointer",
     .run = taken<[](ScreenAnnotation& a, const State&) { a.select_pointer(); }>},
    {.id = "undo",
     .key = SettingKeyId::inapp_undo,
     .key_scopes = drawing,
     .button = "undo",
     .run = taken<[](ScreenAnnotation& a, const State&) { a.undo(); }>},
    {.id = "redo",
     .key = SettingKeyId::inapp_redo,
     .key_scopes = drawing,
     .button = "redo",
     .run = taken<[](ScreenAnnotation& a, const State&) { a.redo(); }>},
    {.id = "delete",
     .key = SettingKeyId::inapp_delete,
     .key_scopes = drawing,
     .run = taken<[](ScreenAnnotation& a, const State&) {
         // The view can be null, in which case the press deletes nothing.
         if (AnnotationView* view = a.view())
             view->smart_edit()->delete_current_item(false);
     }>},
    tool_row<SettingKeyId::inapp_tool_cursor>("tool_cursor"),
    tool_row<SettingKeyId::inapp_tool_pen>("tool_pen"),
    tool_row<SettingKeyId::inapp_tool_highlighter>("tool_highlighter"),
    tool_row<SettingKeyId::inapp_tool_arrow>("tool_arrow"),
    tool_row<SettingKeyId::inapp_tool_number>("tool_number"),
    tool_row<SettingKeyId::inapp_tool_rect>("tool_rect"),
    tool_row<SettingKeyId::inapp_tool_ellipse>("tool_ellipse"),
    tool_row<SettingKeyId::inapp_tool_text>("tool_text"),
    tool_row<SettingKeyId::inapp_tool_eraser>("tool_eraser"),
    // Buttons without a key.
    {.id = "board",
     .button = "annotation_board",
     .run = taken<[](ScreenAnnotation& a, const State&) { a.toggle_board(); }>},
    {.id = "cursor_highlight",
     .button = "annotation_cursor",
     .run = taken<[](ScreenAnnotation& a, const State&) { a.toggle_cursor_highlight(); }>},
    {.id = "clear",
     .button = "annotation_clear",
     .run = taken<[](ScreenAnnotation& a, const State&) { a.clear_drawings(); }>},
    {.id = "hide",
     .button = "annotation_hide",
     .run = taken<[](ScreenAnnotation& a, const State&) { a.toggle_hidden(); }>},
    // After the click has been handled: the stop deletes the toolbar the click came from.
    {.id = "exit", .button = "annotation_exit", .run = taken<[](ScreenAnnotation& a, const State&) {
                                                    // Passing the controller as the receiver also drops
                                                    // the queued call if it is destroyed before the
                                                    // event loop gets there.
                                                    QMetaObject::invokeMethod(&a, &ScreenAnnotation::stop,
                                                                              Qt::QueuedConnection);
                                                }>},
};

} // namespace screen_annotation_commands_table

// The table has static storage, so the span stays valid for the whole run of the program.
std::span<const ScreenAnnotationCommand> screen_annotation_commands()
{
    return screen_annotation_commands_table::COMMANDS;
}

// A click passes the default state, repeat false, since it can't be the repeat of a held key.
bool run_screen_annotation_button(ScreenAnnotation& annotation, QStringView button)
{
    return run_command_button(screen_annotation_commands(), button, annotation, ScreenAnnotationKeyState{},
                              ScreenAnnotationKeyState{});
}

std::optional<CommandButtonFace> screen_annotation_button_face(QStringView button, const InAppShortcutReader& read)
{
    return command_button_face(screen_annotation_commands(), button, ScreenAnnotationKeyState{}, read);
}

QStringList screen_annotation_button_faults()
{
    return toolbar_button_faults(screen_annotation_commands(), annotation_toolbar_definition().ids);
}

// The raw pointer leads back to the owner: ScreenAnnotation holds this handler in a unique_ptr and
// unregisters it in stop.
ScreenAnnotationShortcutHandler::ScreenAnnotationShortcutHandler(ScreenAnnotation* annotation)
    : annotation_(annotation), bindings_(command_key_ids(screen_annotation_commands()), [](const QString& id) {
          return ToolSettingsManager::instance()->inapp_shortcut(id);
      })
{
}

bool ScreenAnnotationShortcutHandler::owns_widget(QWidget* window)
{
    return annotation_->owns_widget(window);
}

// In pointer and hidden mode the keys are left to other handlers, while the toolbar's buttons
// still work.
bool ScreenAnnotationShortcutHandler::is_active()
{
    return annotation_->mode() == ScreenAnnotation::Drawing;
}

bool ScreenAnnotationShortcutHandler::handle_key(QInputEvent* event)
{
    // The text being typed into takes every key but Escape.
    AnnotationView* view = annotation_->view();
    // While typing the scope is 2. The pointer row has 1 | 2 = 3 and shares that bit, so Escape
    // runs; the undo row has 1, shares none and leaves its key to the text.
    const unsigned scopes = view != nullptr && view->editing_text_item() != nullptr
                                ? screen_annotation_key_scope::typing
                                : screen_annotation_key_scope::drawing;
    const ScreenAnnotationKeyState state{event_is_auto_repeat(event)};
    // Mouse events come through here as well, by way of handle_mouse. The state is passed twice
    // because the command type takes two state types and both are this one.
    return run_key_commands(screen_annotation_commands(), scopes, bindings_.press(event), *annotation_, state, state);
}

} // namespace velqa
