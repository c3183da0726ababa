// PinWindow's side of the hosts its parts work over (pin_part_hosts.h, and the toolbar rule's)
// that are more than one of its own calls: the state the context menu shows, the menu's chosen
// row, the recognised text and the clipboard the content hands its copies to, and the pointer the
// toolbar rule follows.
#include "pin/pin_commands.h"
#include "pin/pin_context_menu.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_output.h"
#include "pin/pin_overlay_translation.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_window.h"
#include "pin/pin_window_translation.h"

#include <QApplication>
#include <QCursor>

namespace velqa {

PinMenuState PinWindow::menu_state() const
{
    PinMenuState state;
    if (const PinOverlayTranslation* overlay = translation_->overlay_translation()) {
        state.translation_active = overlay->is_shown();
        state.translation_busy = overlay->is_busy();
        state.showing_untranslated = overlay->shows_original();
    }
    state.toolbar_visible = toolbar_visible();
    state.always_on_top = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    state.click_through = click_through_;
    state.locked = locked_;
    state.esc_closes = !drawing_active_ && !lock_blocks(QStringLiteral("key_close")) && !click_through_;
    content_->describe(state);
    state.thumbnail = in_thumbnail_mode();
    state.border = auto_border_;
    state.annotations_hidden = annotations_hidden_;
    const PinOCRManager* ocr = ocr_manager();
    state.text_selection = ocr && ocr->text_enabled();
    return state;
}

bool PinWindow::pointer_over_window() const
{
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    return under && under->window() == this;
}

void PinWindow::run_menu_row(const PinCommand& row, const PinMenuState& state)
{
    row.run(*this, {state, std::nullopt});
}

PinOCRManager* PinWindow::ocr_manager() const
{
    return recognition_ ? recognition_->ocr_manager() : nullptr;
}

QImage PinWindow::ocr_image() const
{
    return recognition_->ocr_image();
}

bool PinWindow::copy_selected_text()
{
    return recognition_->copy_selection();
}

bool PinWindow::has_selected_text() const
{
    return recognition_ && !recognition_->selected_text().isEmpty();
}

void PinWindow::copy_text(const QString& plain, const QString& html)
{
    output_->copy_text_to_clipboard(plain, html);
}

} // namespace velqa
