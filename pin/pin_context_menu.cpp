/*
 * Builds and runs the pin's context menu from tables of rows. exec creates the menu; fill dresses
 * it, adds the file rows, takes a snapshot of the window with pin_menu_state and hands it to
 * add_rows, which walks MENU_ROWS and calls itself for a row's children. The rows decide from that
 * one snapshot whether they show, what they say and whether they are checked. A chosen row's run
 * gets a copy of the snapshot and acts on the live window.
 */
#include "pin/pin_context_menu.h"

#include "input/inapp_binding_text.h"
#include "pin/animation_pin_content.h"
#include "pin/pin_animation.h"
#include "pin/pin_file_menu.h"
#include "pin/pin_file_selection.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_output.h"
#include "pin/pin_overlay_translation.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_text_content.h"
#include "pin/pin_window.h"
#include "pin/pin_window_translation.h"
#include "pin/text_pin_content.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/widget_helpers.h"

#include <QAction>
#include <QFontInfo>
#include <QMenu>
#include <QPointer>

#include <functional>
#include <span>

namespace velqa {

namespace {

// The context of the QT_TRANSLATE_NOOP marks in the tables; add_rows looks the texts up under it,
// so the two must stay the same.
const char* const CONTEXT_MENU_CONTEXT = "PinWindow";

// Appends the key bound to shortcut_id, read from the store at each call, so a changed binding
// shows the next time a menu is built. "Lock" with a binding displayed as "Ctrl+L" becomes "Lock
// (Ctrl+L)". The label comes back unchanged when the binding does not parse, is Escape or has no
// display text.
QString label_with_shortcut(const QString& label, const QString& shortcut_id)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const QString binding = settings ? settings->inapp_shortcut(shortcut_id) : QString();
    if (!parse_inapp_key(binding) || is_escape_key_text(binding))
        return label;
    const QString display = inapp_shortcut_display_text(binding);
    // Both values go into one arg call, so a percent sign followed by a digit in the label is not
    // taken for a placeholder.
    return display.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, display);
}

QAction* add_menu_action(QMenu* menu, const QString& label, std::function<void()> call)
{
    QAction* action = menu->addAction(label);
    // The menu is the connection's context object, so the callback goes when the menu does.
    QObject::connect(action, &QAction::triggered, menu, [call = std::move(call)] { call(); });
    return action;
}

// A line that only informs: it is greyed, cannot be chosen and has no callback.
QAction* add_disabled_menu_text(QMenu* menu, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setEnabled(false);
    return action;
}

using Shown = bool (*)(const PinMenuState&);
using Run = void (*)(PinWindow*, const PinMenuState&);

// One row of the menu below the file rows. A row without text is a separator; a row with
// children is a submenu. `text_of` replaces `text` where the text follows the state;
// `checked` makes the row checkable; `shortcut_shown` limits when the shortcut is appended.
struct MenuRow {
    // The untranslated source text, looked up when the menu is built. It must be set even where
    // text_of supplies the words, since null makes the row a separator.
    const char* text;
    // The store's id of the shortcut whose key is shown after the text; null for none. It only
    // affects the label and binds no key.
    const char* shortcut;
    // Must not be null: add_rows calls it for separators and submenus as well, before it looks at
    // anything else.
    Shown shown;
    // May be null only for separators, submenus and disabled rows, which add_rows handles before
    // it reaches the call.
    Run run;
    // Null for a plain row. Otherwise its result sets the check mark once, when the menu is built.
    Shown checked = nullptr;
    // Returns text that is already translated, as add_rows does not look it up again.
    QString (*text_of)(const PinMenuState&) = nullptr;
    // Null shows the key whenever the row shows. The file card's "Copy image" uses it to drop the
    // key while files are selected.
    Shown shortcut_shown = nullptr;
    // A view of another static table, which must be defined before the table that refers to it. A
    // row with children ignores run, checked and disabled.
    std::span<const MenuRow> children = {};
    bool disabled = false;
};

bool always(const PinMenuState&)
{
    return true;
}
bool not_thumbnail(const PinMenuState& s)
{
    return !s.thumbnail;
}
// Kind 0 is a pin with neither an animation nor a file card; text pins share it, hence the
// separate text_pin test.
bool image_pin(const PinMenuState& s)
{
    return !s.thumbnail && s.kind == 0 && !s.text_pin;
}
bool animated(const PinMenuState& s)
{
    return s.kind == 1;
}
bool text_pin(const PinMenuState& s)
{
    return s.text_pin;
}

// The submenu of "Image transform". It has no conditions of its own, because the parent row
// already limits it to image pins.
const MenuRow TRANSFORM_ROWS[] = {
    {QT_TRANSLATE_NOOP("PinWindow", "Rotate right"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) { w->rotate_right(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Rotate left"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) { w->rotate_left(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Flip horizontal"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) { w->flip_horizontal(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Flip vertical"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) { w->flip_vertical(); }},
    {nullptr, nullptr, always, nullptr},
    {QT_TRANSLATE_NOOP("PinWindow", "Reset transform"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) { w->reset_transform(); }},
};

// The rows in the order the menu shows them (the file rows come first, from pin_file_menu).
const MenuRow MENU_ROWS[] = {
    {QT_TRANSLATE_NOOP("PinWindow", "Copy text"), "inapp_copy_pin", text_pin,
     [](PinWindow* w, const PinMenuState&) { w->output().copy_content(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Copy plain text"), nullptr, text_pin,
     [](PinWindow* w, const PinMenuState&) { w->content().text_page()->copy_plain_text(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Copy image"), nullptr, text_pin,
     [](PinWindow* w, const PinMenuState&) { w->output().copy_image(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Copy animation"), "inapp_copy_pin",
     [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; },
     [](PinWindow* w, const PinMenuState&) { w->content().animation_content()->copy_animation(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Copy current frame"), nullptr,
     [](const PinMenuState& s) { return !s.text_pin && s.kind == 1; },
     [](PinWindow* w, const PinMenuState&) { w->content().animation_content()->copy_current_frame(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Copy image"), "inapp_copy_pin", [](const PinMenuState& s) { return s.kind == 2; },
     [](PinWindow* w, const PinMenuState&) { w->output().copy_image(); }, nullptr, nullptr,
     [](const PinMenuState& s) { return !s.has_selection; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Copy"), "inapp_copy_pin",
     [](const PinMenuState& s) { return !s.text_pin && s.kind == 0; },
     [](PinWindow* w, const PinMenuState&) { w->output().copy_content(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Save as"), "inapp_save", always,
     [](PinWindow* w, const PinMenuState&) { w->output().save(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Quick save"), "inapp_quick_save", not_thumbnail,
     [](PinWindow* w, const PinMenuState&) { w->output().quick_save(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Upload"), "inapp_upload",
     [](const PinMenuState& s) { return s.kind != 2 && !s.thumbnail; },
     [](PinWindow* w, const PinMenuState&) { w->output().upload(); }},
    {nullptr, nullptr, animated, nullptr},
    {QT_TRANSLATE_NOOP("PinWindow", "Pause"), nullptr, animated,
     [](PinWindow* w, const PinMenuState& s) { w->content().animation()->set_paused(!s.paused); }, nullptr,
     [](const PinMenuState& s) {
         // The label and the run read the same snapshot: a menu opened while the animation is
         // paused says "Play" and calls set_paused(false), even if the animation has changed state
         // since.
         return s.paused ? velqa::tr("Play", CONTEXT_MENU_CONTEXT) : velqa::tr("Pause", CONTEXT_MENU_CONTEXT);
     }},
    {QT_TRANSLATE_NOOP("PinWindow", "Next frame"), nullptr, animated,
     [](PinWindow* w, const PinMenuState&) { w->content().animation()->step_frames(1); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Previous frame"), nullptr, animated,
     [](PinWindow* w, const PinMenuState&) { w->content().animation()->step_frames(-1); }},
    {nullptr, nullptr, animated, nullptr},
    {QT_TRANSLATE_NOOP("PinWindow", "Faster"), nullptr, animated,
     [](PinWindow* w, const PinMenuState&) { w->content().animation()->change_speed(1); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Slower"), nullptr, animated,
     [](PinWindow* w, const PinMenuState&) { w->content().animation()->change_speed(-1); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Normal speed"), nullptr, animated,
     [](PinWindow* w, const PinMenuState&) { w->content().animation()->change_speed(0); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Speed: %1"),
     nullptr,
     animated,
     nullptr,
     nullptr,
     [](const PinMenuState& s) {
         // The placeholder is filled after the lookup, since the translation is found by the text
         // that still holds %1.
         return velqa::tr("Speed: %1", CONTEXT_MENU_CONTEXT).arg(animation_speed_text(s.speed));
     },
     nullptr,
     {},
     true},
    {QT_TRANSLATE_NOOP("PinWindow", "Frame: %1"),
     nullptr,
     animated,
     nullptr,
     nullptr,
     [](const PinMenuState& s) {
         return velqa::tr("Frame: %1", CONTEXT_MENU_CONTEXT).arg(animation_frame_text(s.frame_number, s.frame_count));
     },
     nullptr,
     {},
     true},
    {QT_TRANSLATE_NOOP("PinWindow", "Translate (Text Recognition)"), nullptr,
     [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && !s.translation_active; },
     [](PinWindow* w, const PinMenuState&) { w->translation().translate(); }, nullptr,
     [](const PinMenuState& s) {
         // One row serves both kinds of pin; a text pin already has its text, so the mention of
         // recognition is left out.
         return s.text_pin ? velqa::tr("Translate", CONTEXT_MENU_CONTEXT)
                           : velqa::tr("Translate (Text Recognition)", CONTEXT_MENU_CONTEXT);
     }},
    {QT_TRANSLATE_NOOP("PinWindow", "Show original image"), nullptr,
     [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && s.translation_active; },
     [](PinWindow* w, const PinMenuState&) { w->translation().toggle_translation_view(); }, nullptr,
     [](const PinMenuState& s) {
         // The label names the view the row switches to, not the one now shown.
         return s.showing_untranslated ? velqa::tr("Show translation", CONTEXT_MENU_CONTEXT)
                                       : velqa::tr("Show original image", CONTEXT_MENU_CONTEXT);
     }},
    {QT_TRANSLATE_NOOP("PinWindow", "Stop translating"), nullptr,
     [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0 && s.translation_active && s.translation_busy; },
     [](PinWindow* w, const PinMenuState&) { w->translation().stop_overlay_translation(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Pin as text"), "inapp_pin_text_mode", image_pin,
     [](PinWindow* w, const PinMenuState&) { w->recognition().pin_as_text(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Reset size"), "inapp_pin_reset_size", not_thumbnail,
     [](PinWindow* w, const PinMenuState&) { w->reset_size(); }},
    {QT_TRANSLATE_NOOP("PinWindow", "Image transform"), nullptr, image_pin, nullptr, nullptr, nullptr, nullptr,
     TRANSFORM_ROWS},
    {nullptr, nullptr, always, nullptr},
    {QT_TRANSLATE_NOOP("PinWindow", "Toolbar"), "inapp_toggle_toolbar",
     [](const PinMenuState& s) { return !s.thumbnail && s.kind != 1; },
     [](PinWindow* w, const PinMenuState&) { w->toggle_toolbar(); },
     [](const PinMenuState& s) { return s.toolbar_visible; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Hide annotations"), "inapp_pin_hide_annotations",
     [](const PinMenuState& s) { return !s.thumbnail && s.kind != 1; },
     [](PinWindow* w, const PinMenuState&) { w->toggle_annotations_hidden(); },
     [](const PinMenuState& s) { return s.annotations_hidden; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Always on top"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) {
         // Toggles the window's live flag rather than the snapshot's always_on_top, which only
         // sets the check mark.
         w->setWindowFlag(Qt::WindowStaysOnTopHint, !w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
         // Changing a window flag hides the widget in Qt, so without this call the pin would
         // vanish.
         w->show();
     },
     [](const PinMenuState& s) { return s.always_on_top; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Mouse click-through"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) { w->toggle_click_through(); },
     [](const PinMenuState& s) { return s.click_through; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Lock"), "inapp_pin_lock", always,
     [](PinWindow* w, const PinMenuState&) { w->toggle_lock(); }, [](const PinMenuState& s) { return s.locked; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Border"), nullptr, not_thumbnail,
     [](PinWindow* w, const PinMenuState&) { w->toggle_border(); }, [](const PinMenuState& s) { return s.border; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Text selection"), "inapp_pin_text_selection",
     [](const PinMenuState& s) { return !s.thumbnail && s.kind == 0; },
     [](PinWindow* w, const PinMenuState&) { w->recognition().toggle_selection(); },
     [](const PinMenuState& s) { return s.text_selection; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Keep text formatting"), nullptr,
     [](const PinMenuState& s) { return !s.thumbnail && s.has_rich_text; },
     [](PinWindow* w, const PinMenuState&) { w->content().text_page()->toggle_formatting(); },
     [](const PinMenuState& s) { return s.keep_formatting; }},
    {QT_TRANSLATE_NOOP("PinWindow", "Thumbnail mode"), "inapp_thumbnail", always,
     [](PinWindow* w, const PinMenuState&) { w->toggle_thumbnail(); },
     [](const PinMenuState& s) { return s.thumbnail; }},
    {nullptr, nullptr, always, nullptr},
    {QT_TRANSLATE_NOOP("PinWindow", "Close"), nullptr, always,
     [](PinWindow* w, const PinMenuState&) { w->close_pin(); }, nullptr,
     [](const PinMenuState& s) {
         // The key is written out here because label_with_shortcut leaves Escape bindings out. It
         // appears only while esc_closes holds, so the menu does not promise a key that would do
         // something else.
         const QString close = velqa::tr("Close", CONTEXT_MENU_CONTEXT);
         return s.esc_closes ? close + QStringLiteral(" (ESC)") : close;
     }},
};

// Adds the rows that show, in table order. The tests run from the most special row to the
// plainest: separator, submenu, disabled text, then an action with an optional check mark. The
// menu must already have its style sheet and font, since submenus copy both from it.
void add_rows(QMenu* menu, std::span<const MenuRow> rows, PinWindow* window, const PinMenuState& state)
{
    for (const MenuRow& row : rows) {
        // Comes first so that text_of and the shortcut lookup run only for rows that apply.
        // Separators are tested too, so those around the animation rows go away with them.
        if (!row.shown(state))
            continue;
        if (!row.text) {
            menu->addSeparator();
            continue;
        }
        QString text = row.text_of ? row.text_of(state) : velqa::tr(row.text, CONTEXT_MENU_CONTEXT);
        // Applies to text from text_of as well, so a row can have changing words and still show
        // its key.
        if (row.shortcut && (!row.shortcut_shown || row.shortcut_shown(state)))
            text = label_with_shortcut(text, QString::fromLatin1(row.shortcut));
        if (!row.children.empty()) {
            auto* submenu = new QMenu(text, menu);
            submenu->setStyleSheet(menu->styleSheet());
            submenu->setFont(menu->font());
            // The same snapshot is passed down, so a submenu's rows agree with those of the menu
            // above.
            add_rows(submenu, row.children, window, state);
            menu->addMenu(submenu);
            continue;
        }
        if (row.disabled) {
            add_disabled_menu_text(menu, text);
            continue;
        }
        const Run run = row.run;
        // The state is captured by value, because the reference passed in need not live as long as
        // the action.
        QAction* action = add_menu_action(menu, text, [run, window, state] { run(window, state); });
        if (row.checked) {
            action->setCheckable(true);
            // Not kept in step afterwards: exec builds a new menu each time, and with it new check
            // marks.
            action->setChecked(row.checked(state));
        }
    }
}

} // namespace

// Gives code outside this namespace the same label rule, so that its rows show their keys in the
// same form.
QString pin_menu_label(const QString& label, const QString& shortcut_id)
{
    return label_with_shortcut(label, shortcut_id);
}

// Reads everything the rows need in one pass. Fields whose part is absent, such as the overlay
// translation or the animation, keep their defaults.
PinMenuState pin_menu_state(const PinWindow& window)
{
    PinMenuState state;
    if (const PinOverlayTranslation* overlay = window.translation().overlay_translation()) {
        state.translation_active = overlay->is_shown();
        state.translation_busy = overlay->is_busy();
        state.showing_untranslated = overlay->shows_original();
    }
    state.toolbar_visible = window.toolbar_visible();
    state.always_on_top = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    state.click_through = window.is_click_through();
    state.locked = window.is_locked();
    // All three must hold. A locked pin whose lock blocks "key_close", for example, gives false,
    // and its last row reads "Close" without the key.
    state.esc_closes =
        !window.drawing_active() && !window.lock_blocks(QStringLiteral("key_close")) && !window.is_click_through();
    const PinTextContent* text = window.content().text();
    state.text_pin = text != nullptr;
    state.has_rich_text = text && !text->rich_text.isEmpty();
    state.keep_formatting = text && text->is_rich;
    // An animation is asked for before a file card, so it wins if the content had both. A pin with
    // neither keeps the default kind.
    if (const PinAnimation* animation = window.content().animation()) {
        state.kind = 1;
        state.paused = animation->paused();
        state.speed = animation->speed();
        // The menu counts frames from 1: index 0 shows as frame 1.
        state.frame_number = animation->current_index() + 1;
        state.frame_count = animation->known_frames();
    } else if (window.content().file_card()) {
        state.kind = 2;
        // Stays at its default for pins that are not file cards. A card without a selection object
        // counts as having nothing selected.
        state.has_selection =
            window.content().file_selection() && !window.content().file_selection()->selected_paths().isEmpty();
    }
    state.thumbnail = window.in_thumbnail_mode();
    state.border = window.border_on();
    state.annotations_hidden = window.annotations_hidden();
    // A missing recognition manager counts as text selection being off.
    state.text_selection = window.recognition().ocr_manager() && window.recognition().ocr_manager()->text_enabled();
    return state;
}

namespace {

// Built anew for each menu, so a changed theme colour shows the next time one opens. %1 takes the
// font list, %2 the accent and %3 a text colour worked out from the accent for the selected row.
QString pin_menu_style_sheet()
{
    const QString fonts = QStringLiteral("\"Microsoft YaHei UI\", \"Segoe UI\", sans-serif");
    const QString accent = AppearanceSettings::instance().theme_color.name(QColor::HexRgb).toUpper();
    return QStringLiteral("QMenu { background-color: white; border: 1px solid #ccc; border-radius: 4px; padding: 4px; "
                          "font-family: %1, \"Yu Gothic UI\", sans-serif; font-size: 9pt; color: #000000; }"
                          "QMenu::item { padding: 6px 12px; border-radius: 3px; color: #000000; "
                          "background-color: transparent; }"
                          "QMenu::item:selected { background-color: %2; color: %3; }"
                          "QMenu::item:disabled { color: #9e9e9e; }"
                          "QMenu::separator { height: 1px; background: #ddd; margin: 4px 6px; }")
        .arg(fonts, accent, readable_text_color(parse_color(accent)).name());
}

void apply_pin_menu_font(QMenu* menu)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"), 9);
    // No exact match means the font is not installed, and Segoe UI takes its place at the same
    // size.
    if (!QFontInfo(font).exactMatch())
        font = QFont(QStringLiteral("Segoe UI"), 9);
    menu->setFont(font);
}

} // namespace

// Adds only the table's rows and draws on the state it is given, so the caller decides which
// snapshot they follow.
void PinContextMenu::add_menu_items(QMenu* menu, const PinMenuState& state) const
{
    add_rows(menu, MENU_ROWS, window_, state);
}

void PinContextMenu::fill(QMenu* menu, QPoint global) const
{
    // The font and the style sheet come before the rows, because add_rows copies them into each
    // submenu as it makes it.
    apply_pin_menu_font(menu);
    menu->setStyleSheet(pin_menu_style_sheet());
    // Comes before the table's rows, since actions are appended and the file rows stand at the
    // top.
    add_file_menu_items(menu, window_, global);
    add_menu_items(menu, pin_menu_state(*window_));
}

void PinContextMenu::exec(QPoint global)
{
    // A guarded pointer, because the menu is a child of the window and would be deleted along with
    // it while exec runs its own event loop.
    QPointer<QMenu> menu = new QMenu(window_);
    fill(menu, global);
    menu->exec(global);
    // Needed because the window would otherwise keep each menu until its own end. If the menu is
    // already gone, the pointer is null and the delete does nothing.
    delete menu.data();
}

} // namespace velqa
