// The history window's menus: the item and marked-items context menus (their entries come from
// the shared menu table, the window binds each id to what it does) and the settings panel under
// the settings button.
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_item_delegate.h"
#include "clipboard/clipboard_mouse_controller.h"
#include "clipboard/clipboard_style_sheets.h"
#include "clipboard/clipboard_window.h"
#include "clipboard/context_menu_runner.h"
#include "clipboard/history_image_saver.h"
#include "clipboard/history_search_row.h"
#include "clipboard/selection_manager.h"
#include "clipboard/setting_panel.h"
#include "clipboard/theme_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QStyle>

#include <limits>
#include <memory>

namespace velqa::clipboard {

namespace {

const char* const kMenusContext = "ClipboardWindow";

// The decimal rest of id after prefix; none when id has another start or the rest is no number.
std::optional<qint64> id_suffix(const QString& id, const QString& prefix)
{
    if (!id.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    // "move_to_group_12" gives 12. A bare "move_to_group_" leaves an empty rest, which is no
    // number, so ok turns false.
    const qint64 value = id.mid(prefix.size()).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// Entries nothing is bound to yet (their windows come later) are left out rather than shown dead.
QList<MenuAction> bound_actions(const QList<MenuAction>& actions, const ContextMenuRunner& runner)
{
    QList<MenuAction> out;
    // Taken by copy, because the children of a submenu are replaced by their filtered list.
    for (MenuAction action : actions) {
        if (!action.separator && !action.children.isEmpty()) {
            action.children = bound_actions(action.children, runner);
            // A submenu whose entries were all dropped would open empty, so it goes as well.
            if (action.children.isEmpty())
                continue;
        } else if (!action.separator && !runner.resolve_handler(action.id)) {
            continue;
        }
        out << action;
    }
    // Dropping entries can leave separators side by side or at an end, so they are tidied after
    // the filtering, at every level.
    return tidy_separators(out);
}

// The panel's own labels, in the window's context.
QString panel_text(const char* text)
{
    return velqa::tr(text, kMenusContext);
}

// Converts entry by entry and skips what is no integer: "12", "x", 14 gives 12 and 14. A value
// that is no list gives an empty result.
QList<int> int_options(const QVariant& value)
{
    QList<int> out;
    for (const QVariant& entry : value.toList()) {
        bool ok = false;
        const int number = entry.toInt(&ok);
        if (ok)
            out << number;
    }
    return out;
}

// Wraps the numbers as variants again, the form the panel's options take, now that int_options has
// dropped entries that are not integers.
QVariantList as_variants(const QList<int>& numbers)
{
    QVariantList out;
    for (const int number : numbers)
        out << number;
    return out;
}

} // namespace

QString ClipboardWindow::translate_menu_text(const QString& label)
{
    return velqa::tr(label, kMenusContext);
}

// Shows a menu at position. Handlers cover the fixed ids; resolve covers ids that carry a number
// or a variant in their name. An id that neither binds does not appear.
void ClipboardWindow::run_menu(const QList<MenuAction>& actions, MenuHandlers handlers,
                               std::function<MenuHandler(const QString&)> resolve, const QPoint& position)
{
    const ContextMenuRunner runner(this, menu_style(theme_), &ClipboardWindow::translate_menu_text,
                                   std::make_shared<const MenuHandlers>(std::move(handlers)), {std::move(resolve)});
    // The runner that carries out the choice also decides which entries are kept, so the menu and
    // its bindings cannot drift apart.
    runner.exec(list_, position, bound_actions(actions, runner));
}

// A right click on one of at least two marked items opens the menu for the whole set; on another
// item it clears the marks first. This is the rule paste_item follows too, so click and menu agree
// on what is meant.
void ClipboardWindow::show_item_context_menu(qint64 id, const QPoint& position)
{
    mouse_->cancel_pending_click();
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2 && marked.contains(id)) {
        show_marked_context_menu(marked, position);
        return;
    }
    selection_->clear_marks();
    const QList<MenuAction> actions = controller_->item_menu_actions(id);
    // No actions for this id, so no empty popup is shown.
    if (actions.isEmpty())
        return;
    run_menu(
        actions, item_context_menu_handlers(id),
        [this, id](const QString& action) { return resolve_item_context_menu_handler(id, action); }, position);
}

void ClipboardWindow::show_marked_context_menu(const QList<qint64>& ids, const QPoint& position)
{
    mouse_->cancel_pending_click();
    const QList<MenuAction> actions = controller_->marked_menu_actions(ids);
    if (actions.isEmpty())
        return;
    // The ids are copied into the handlers, so a later change of the marks does not alter what the
    // chosen entry works on.
    run_menu(
        actions, marked_context_menu_handlers(ids),
        [this, ids](const QString& action) { return resolve_marked_context_menu_handler(ids, action); }, position);
}

// Binds the fixed ids of the item menu. The handlers hold the item's id and not its row, since
// rows can shift while the menu is open.
ClipboardWindow::MenuHandlers ClipboardWindow::item_context_menu_handlers(qint64 id)
{
    // The direction is -1 for up and 1 for down. The current group is read when the entry is
    // chosen, not when the menu is built.
    const auto move_in_group = [this, id](int direction) {
        return [this, id, direction] { controller_->move_item_in_group(id, controller_->current_group(), direction); };
    };
    return {
        {QStringLiteral("paste"), [this, id] { paste_single_item(id); }},
        {QStringLiteral("start_marking"), [this, id] { selection_->mark_item(id); }},
        {QStringLiteral("pin_image"), [this, id] { pin_item(id); }},
        {QStringLiteral("save_item_as"), [this, id] { save_item_as(id); }},
        {QStringLiteral("save_image_as"), [this, id] { save_item_image_as(this, *store_, controller_->get_item(id)); }},
        {QStringLiteral("toggle_pin"), [this, id] { controller_->toggle_pin(id); }},
        {QStringLiteral("open_file_location"), [this, id] { open_file_location(id); }},
        {QStringLiteral("open_link"), [this, id] { open_url(id); }},
        {QStringLiteral("path_paste_as_files"),
         [this, id] {
             // The signal goes out only if the controller reports the paste as done.
             if (controller_->paste_item_as_file(id, paste_close_callback(), true))
                 emit item_pasted(id);
         }},
        {QStringLiteral("quick_edit_item"), [this, id] { quick_edit_item(id); }},
        {QStringLiteral("edit_item"), [this, id] { edit_item(id); }},
        {QStringLiteral("move_item_up"), move_in_group(-1)},
        {QStringLiteral("move_item_down"), move_in_group(1)},
        {QStringLiteral("delete_item"),
         [this, id] {
             // Deleting waits for a yes; another answer leaves the item alone.
             if (StandardDialog::askYesNo(this, velqa::tr("Confirm Delete", kMenusContext),
                                          velqa::tr("Are you sure you want to delete this item?", kMenusContext)))
                 controller_->delete_item(id);
         }},
    };
}

// Handles ids that cannot be listed in a fixed table, by their prefix. An empty handler means not
// bound, and bound_actions then leaves the entry out of the menu.
ClipboardWindow::MenuHandler ClipboardWindow::resolve_item_context_menu_handler(qint64 id, const QString& action)
{
    // No group is expressed as nullopt, so leaving a group uses the same call as moving to one.
    if (action == QLatin1String("remove_from_group"))
        return [this, id] { controller_->move_item_to_group(id, std::nullopt); };
    if (action.startsWith(QLatin1String("move_to_group_"))) {
        const std::optional<qint64> group = id_suffix(action, QStringLiteral("move_to_group_"));
        if (!group)
            return {};
        return [this, id, group] { controller_->move_item_to_group(id, group); };
    }
    if (action.startsWith(QLatin1String("special_paste_")) || action.startsWith(QLatin1String("transform_"))) {
        // The whole action id is passed on, so the controller picks the variant and a new one with
        // the same prefix needs no change here.
        return [this, id, action] {
            controller_->special_paste_text(id, action, paste_close_callback(), true);
            emit item_pasted(id);
        };
    }
    if (action.startsWith(QLatin1String("file_paste_"))) {
        return [this, id, action] {
            controller_->special_paste_file(id, action, paste_close_callback(), true);
            emit item_pasted(id);
        };
    }
    if (action.startsWith(QLatin1String("color_paste_"))) {
        const std::optional<qint64> index = id_suffix(action, QStringLiteral("color_paste_"));
        // The suffix is parsed as 64 bits, so its range is checked before the cast: 3000000000
        // parses well but exceeds the int maximum of 2147483647, and the entry is dropped.
        if (!index || *index < std::numeric_limits<int>::min() || *index > std::numeric_limits<int>::max())
            return {};
        return [this, id, format = static_cast<int>(*index)] {
            if (controller_->paste_color_format(id, format, paste_close_callback(), true))
                emit item_pasted(id);
        };
    }
    return {};
}

ClipboardWindow::MenuHandlers ClipboardWindow::marked_context_menu_handlers(const QList<qint64>& ids)
{
    // Makes the paste handlers for a marked set. Force is passed as true, so in a file group these
    // entries paste the files instead of opening them. The lambda keeps the bare direction
    // pointer, so it must point to text that outlives the menu, as the literals below do.
    const auto merged = [this, ids](bool plain, const char* direction) {
        return [this, ids, plain, direction] { paste_marked_items(ids, plain, true, QString::fromLatin1(direction)); };
    };
    return {
        {QStringLiteral("paste_marked"), merged(false, "vertical")},
        {QStringLiteral("paste_marked_plain"), merged(true, "vertical")},
        {QStringLiteral("paste_marked_vertical"), merged(false, "vertical")},
        {QStringLiteral("paste_marked_horizontal"), merged(false, "horizontal")},
        {QStringLiteral("remove_from_group"),
         [this, ids] {
             // The marks are cleared before the move; ids is the handler's own copy and stays
             // complete.
             selection_->clear_marks();
             controller_->move_items_to_group(ids, std::nullopt);
         }},
        {QStringLiteral("pin_marked"), [this, ids] { pin_marked_items(ids); }},
        {QStringLiteral("clear_marks"), [this] { selection_->clear_marks(); }},
        {QStringLiteral("delete_marked"), [this, ids] { delete_marked_items(ids); }},
    };
}

ClipboardWindow::MenuHandler ClipboardWindow::resolve_marked_context_menu_handler(const QList<qint64>& ids,
                                                                                  const QString& action)
{
    // Only group moves carry a number in this menu; a different id, or a suffix that is no number,
    // yields an empty handler.
    const std::optional<qint64> group = id_suffix(action, QStringLiteral("move_to_group_"));
    if (!group)
        return {};
    return [this, ids, group] {
        selection_->clear_marks();
        controller_->move_items_to_group(ids, group);
    };
}

// Asks once for the whole set, with the count in the text so that the plural form fits. A refusal
// keeps the marks.
void ClipboardWindow::delete_marked_items(const QList<qint64>& ids)
{
    const QString text =
        velqa::tr_n("Are you sure you want to delete the %n selected item(s)?", kMenusContext, int(ids.size()));
    if (!StandardDialog::askYesNo(this, velqa::tr("Confirm Delete", kMenusContext), text))
        return;
    // Unmarked first, so no mark points to an item that is being deleted.
    selection_->clear_marks();
    controller_->delete_items(ids);
}

// Null while no panel is open, so callers have to check.
SettingPanel* ClipboardWindow::setting_panel() const
{
    return setting_panel_;
}

void ClipboardWindow::set_panel_open(bool open)
{
    QPushButton* button = search_->menu_button();
    // The style sheet can select on this property, but Qt does not restyle a widget when a dynamic
    // property changes. Unpolishing and polishing the button makes the new value show.
    button->setProperty("panelOpen", open);
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// Fills the panel with the present values and gives it callbacks that apply a change at once. The
// values are copied when the panel opens, so a setting changed elsewhere meanwhile does not reach
// them through these options.
void ClipboardWindow::show_main_menu()
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    SettingPanelOptions options;
    options.translate = &panel_text;
    options.image_size = settings->clipboard_image_size();
    options.theme_name = theme_.name;
    options.font_size = font_size_;
    // The built-in lists through their getters: read by name a list comes back as text, which
    // left the stepper and the slider without choices, stuck at the current values.
    options.font_size_options = as_variants(int_options(settings->clipboard_font_size_options()));
    options.transparency = opacity_;
    // Without a compositor the surfaces are drawn opaque whatever the setting says, so the panel
    // is told not to offer it.
    options.show_transparency = compositing_;
    options.transparency_options = as_variants(int_options(settings->clipboard_window_opacity_options()));
    options.display_lines = std::clamp(settings->clipboard_display_lines(), 1, 5);
    options.close_after_paste = settings->clipboard_close_after_paste();
    options.paste_with_format = controller_->paste_with_html();
    // The theme manager stores the choice and repaints every part of the window that follows it.
    options.on_theme_selected = [](const QString& id) { ThemeManager::instance()->set_theme(id); };
    // The member is set before the rebuild because rebuild_list passes font_size_ to the delegate;
    // the other order would bring back the old size.
    options.on_font_size_changed = [this, settings](int size) {
        font_size_ = size;
        settings->set_value(QStringLiteral("clipboard_font_size"), size);
        delegate_->set_font_size(size);
        rebuild_list();
        emit ThemeManager::instance()->font_size_changed(size);
    };
    options.on_transparency_changed = [this, settings](int value) {
        // Set first, since apply_surface_styles works out its alpha from this member. The rest of
        // the theme does not depend on opacity and is not applied again.
        opacity_ = value;
        settings->set_value(QStringLiteral("clipboard_window_opacity"), value);
        apply_surface_styles();
        rebuild_list();
        emit ThemeManager::instance()->opacity_changed(value);
    };
    options.on_display_lines_changed = [this](int lines) { apply_display_lines(lines); };
    options.on_image_size_changed = [this, settings](const QString& size) {
        static const QStringList sizes{QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
        // A name outside the three known sizes is ignored, so it is neither stored nor applied.
        if (!sizes.contains(size))
            return;
        settings->set_value(QStringLiteral("clipboard_image_size"), size);
        // Uses the same path as a change from elsewhere, which sets the delegate's mode and then
        // rebuilds the list.
        on_settings_changed({QStringLiteral("clipboard_image_size")});
    };
    options.on_close_after_paste_toggled = [settings](bool on) {
        settings->set_value(QStringLiteral("clipboard_close_after_paste"), on);
    };
    options.on_paste_with_format_toggled = [this](bool on) { controller_->set_paste_with_html(on); };
    options.on_add_content = [this] { open_manage_content(); };
    options.on_clear_history = [this] { controller_->clear_history(this); };
    options.on_more_settings = [this] { emit settings_requested(); };
    auto* panel = new SettingPanel(this, std::move(options), theme_);
    // Set before the panel is shown, so setting_panel() already returns it and the closed handler
    // can compare against it.
    setting_panel_ = panel;
    set_panel_open(true);
    connect(panel, &SettingPanel::closed, this, [this, panel] {
        // A closed signal may come from an older panel after a newer one has been opened; the
        // comparison keeps the newer pointer.
        if (setting_panel_ == panel)
            setting_panel_ = nullptr;
        set_panel_open(false);
    });
    // The panel gets the button's rectangle in screen coordinates, because it is placed relative
    // to the button and not inside the window's own layout.
    panel->show_at(QRect(search_->menu_button()->mapToGlobal(QPoint(0, 0)), search_->menu_button()->size()));
}

} // namespace velqa::clipboard
