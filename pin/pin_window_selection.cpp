// PinWindow's text selection: the canvas view's mouse and key events reach the OCR manager's
// selection before the pin's own handling (window dragging, image copy, closing on Escape).

#include "canvas/canvas_view.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_window.h"
#include "recognition/pin_text_selection.h"
#include "ui/i18n.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace velqa {

namespace {

const char* const SELECTION_CONTEXT = "PinWindow";

} // namespace

// Offers a mouse event to the text selection and returns its answer, true meaning that the event
// is used up. While a drawing tool is active the selection stands back, so strokes over recognised
// text reach the canvas.
bool PinWindow::filter_text_selection(QEvent* event)
{
    PinTextSelection* selection = ocr_manager_ ? ocr_manager_->selection() : nullptr;
    if (drawing_active_ || !selection)
        return false;
    // The cast comes before the type is known, so the pointer may be used only in the mouse cases
    // below; other events leave through the default branch.
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return selection->handle_press(mouse);
    case QEvent::MouseButtonDblClick:
        return selection->handle_double_click(mouse);
    case QEvent::MouseMove:
        return selection->handle_move(mouse);
    case QEvent::MouseButtonRelease:
        return selection->handle_release(mouse);
    default:
        return false;
    }
}

void PinWindow::toggle_text_selection()
{
    if (closing_ || !ocr_manager_ || !content_->selects_recognised_text())
        return;
    // The manager returns the state after the toggle, and the message follows that instead of a
    // copy kept here.
    const bool on = ocr_manager_->toggle_text_enabled();
    show_indicator(on ? velqa::tr("Text selection on", SELECTION_CONTEXT)
                      : velqa::tr("Text selection off", SELECTION_CONTEXT));
}

void PinWindow::set_text_view_active(bool on)
{
    if (ocr_manager_)
        ocr_manager_->set_view_active(on);
}

// False when there is no selection object or it copied nothing, which lets a caller fall back to
// another kind of copy.
bool PinWindow::copy_text_selection()
{
    PinTextSelection* selection = ocr_manager_ ? ocr_manager_->selection() : nullptr;
    return selection && selection->copy_selection();
}

// Gives an empty string both when nothing is selected and when recognition has no selection object
// yet.
QString PinWindow::selected_text() const
{
    const PinTextSelection* selection = ocr_manager_ ? ocr_manager_->selection() : nullptr;
    return selection ? selection->selected_text() : QString();
}

// Escape and the copy shortcut are tried before the selection's general key handling. Each result
// is passed back as it is, so an Escape the selection does not claim can still go on to the pin's
// own handling.
bool PinWindow::handle_text_selection_key(QKeyEvent* event)
{
    PinTextSelection* selection = ocr_manager_ ? ocr_manager_->selection() : nullptr;
    if (drawing_active_ || !selection)
        return false;
    if (event->key() == Qt::Key_Escape)
        return selection->clear_selection();
    if (event->matches(QKeySequence::Copy))
        return selection->copy_selection();
    return selection->handle_key(event);
}

} // namespace velqa
