// The history window's menus: the item and marked-items context menus (their entries and what
// each runs come from the window's command table) and the settings panel under the settings
// button.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_mouse_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/context_menu_runner.h"
#include "clipboard/history/history_actions.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/history/setting_panel.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "clipboard/theme/theme_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QListWidget>
#include <QPushButton>
#include <QStyle>

namespace velqa::clipboard {

namespace {

// Builds the context menus and the settings panel and connects their entries to the window. A
// context menu's entries come from the controller, are cut down to those with a handler, and run
// through the same runner that did the cutting. The settings panel starts from a snapshot of the
// current values and reports changes through callbacks. Those that alter the look update the
// window's own state before redrawing, because the redraw reads that state.
const char* const kMenusContext = "ClipboardWindow";

// Entries nothing is bound to yet (their windows come later) are left out rather than shown dead.
QList<MenuAction> bound_actions(const QList<MenuAction>& actions, const ContextMenuRunner& runner)
{
    QList<MenuAction> out;
    // Taken by value, so trimming a submenu leaves the caller's list untouched.
    for (MenuAction action : actions) {
        // A submenu is judged by its children, not by its own id: it stays while at least one
        // child, at whatever depth, has a handler.
        if (!action.separator && !action.children.isEmpty()) {
            action.children = bound_actions(action.children, runner);
            if (action.children.isEmpty())
                continue;
        } else if (!action.separator && !runner.resolve_handler(action.id)) {
            continue;
        }
        out << action;
    }
    // Dropped entries can leave separators with nothing between them, so tidying follows the
    // filtering, once for each menu level.
    return tidy_separators(out);
}

// The panel's own labels, in the window's context.
QString panel_text(const char* text)
{
    return velqa::tr(text, kMenusContext);
}

// Keeps the order and drops entries that don't convert: "12", "x", 14 becomes 12, 14. A value that
// isn't a list gives an empty result.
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

void ClipboardWindow::run_menu(const QList<MenuAction>& actions, HistoryMenu menu, const QList<qint64>& ids,
                               const QPoint& position)
{
    // The handler lookup holds its own copies of the menu kind and the ids, so the entries act on
    // the items the menu was opened for.
    const ContextMenuRunner runner(
        this, menu_style(theme_), &ClipboardWindow::translate_menu_text, nullptr,
        {[this, menu, ids](const QString& id) { return actions_->menu_handler(menu, ids, id); }});
    runner.exec(list_, position, bound_actions(actions, runner));
}

// With items 4 and 7 marked, a right click on 7 opens the menu for both, while one on 9 clears the
// marks and opens the menu for 9 alone. A single mark is cleared too, even when it is the clicked
// item.
void ClipboardWindow::show_item_context_menu(qint64 id, const QPoint& position)
{
    // Comes first so that a click still waiting to be handled doesn't act on the item while its
    // menu is up.
    mouse_->cancel_pending_click();
    const QList<qint64> marked = selection_->marked_ids(false);
    if (marked.size() >= 2 && marked.contains(id)) {
        show_marked_context_menu(marked, position);
        return;
    }
    selection_->clear_marks();
    const QList<MenuAction> actions = controller_->menus().item_menu_actions(id);
    if (!actions.isEmpty())
        run_menu(actions, HistoryMenu::item, {id}, position);
}

void ClipboardWindow::show_marked_context_menu(const QList<qint64>& ids, const QPoint& position)
{
    mouse_->cancel_pending_click();
    const QList<MenuAction> actions = controller_->menus().marked_menu_actions(ids);
    if (!actions.isEmpty())
        run_menu(actions, HistoryMenu::marked, ids, position);
}

// Null until show_main_menu has opened a panel, and again once that panel has closed.
SettingPanel* ClipboardWindow::setting_panel() const
{
    return setting_panel_;
}

void ClipboardWindow::set_panel_open(bool open)
{
    QPushButton* button = search_->menu_button();
    button->setProperty("panelOpen", open);
    // Qt doesn't re-evaluate style sheet rules when a dynamic property changes; unpolishing and
    // polishing again makes the button pick up the new panelOpen value.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// The values copied here are only the panel's starting state; later changes come back through the
// callbacks.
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
    // Without a compositor the surfaces are drawn at full alpha whatever the setting, so the
    // choice would have no effect.
    options.show_transparency = compositing_;
    options.transparency_options = as_variants(int_options(settings->clipboard_window_opacity_options()));
    options.display_lines = std::clamp(settings->clipboard_display_lines(), 1, 5);
    options.close_after_paste = settings->clipboard_close_after_paste();
    options.paste_with_format = controller_->paste().paste_with_html();
    // The theme manager stores the choice and repaints every part of the window that follows it.
    options.on_theme_selected = [](const QString& id) { ThemeManager::instance()->set_theme(id); };
    // font_size_ must be set before rebuild_list, which hands it to the rows. The signal goes out
    // last, when this window has already changed.
    options.on_font_size_changed = [this, settings](int size) {
        font_size_ = size;
        settings->set_value(QStringLiteral("clipboard_font_size"), size);
        delegate_->set_font_size(size);
        rebuild_list();
        emit ThemeManager::instance()->font_size_changed(size);
    };
    // opacity_ is set first because apply_surface_styles computes the alpha from it: 30 gives 255
    // * 70 / 100 = 178.
    options.on_transparency_changed = [this, settings](int value) {
        opacity_ = value;
        settings->set_value(QStringLiteral("clipboard_window_opacity"), value);
        apply_surface_styles();
        rebuild_list();
        emit ThemeManager::instance()->opacity_changed(value);
    };
    // apply_display_lines stores the number itself, held to 1 to 5, and rebuilds the rows.
    options.on_display_lines_changed = [this](int lines) { apply_display_lines(lines); };
    options.on_image_size_changed = [this, settings](const QString& size) {
        static const QStringList sizes{QStringLiteral("small"), QStringLiteral("medium"), QStringLiteral("large")};
        // Any other word is ignored before it can reach the settings.
        if (!sizes.contains(size))
            return;
        settings->set_value(QStringLiteral("clipboard_image_size"), size);
        // Takes the same path as a change reported by key. The value has to be stored by now,
        // since that path reads it back from the settings.
        on_settings_changed({QStringLiteral("clipboard_image_size")});
    };
    options.on_close_after_paste_toggled = [settings](bool on) {
        settings->set_value(QStringLiteral("clipboard_close_after_paste"), on);
    };
    options.on_paste_with_format_toggled = [this](bool on) { controller_->paste().set_paste_with_html(on); };
    options.on_add_content = [this] { open_manage_content(); };
    options.on_clear_history = [this] { controller_->edits().clear_history(this); };
    options.on_more_settings = [this] { emit settings_requested(); };
    auto* panel = new SettingPanel(this, std::move(options), theme_);
    setting_panel_ = panel;
    set_panel_open(true);
    connect(panel, &SettingPanel::closed, this, [this, panel] {
        // A closing panel clears the pointer only if it is still the current one, so a late signal
        // from an earlier panel can't drop a newer one.
        if (setting_panel_ == panel)
            setting_panel_ = nullptr;
        set_panel_open(false);
    });
    panel->show_at(QRect(search_->menu_button()->mapToGlobal(QPoint(0, 0)), search_->menu_button()->size()));
}

} // namespace velqa::clipboard
