#pragma once
// The selection of a file pin's cards: Ctrl toggles a card, Shift adds the range from the last
// Ctrl-clicked card, a plain click clears; Select All takes every path, also those beyond the
// visible cards; Return opens the selection. Paints the selection and the drop-target frame
// over the pin's view. Owned by the file pin's content, over the pin's context. GUI thread.

#include "pin/content/pin_file_card.h"

#include <QBitArray>
#include <QPointer>
#include <QRectF>

class QKeyEvent;
class QPainter;
class QWidget;

namespace velqa {

class CanvasView;
struct PinModes;

class PinFileSelection {
  public:
    // Over the pin's window and its view (none for a pin without one); idle while the modes say
    // the pin closes or draws.
    PinFileSelection(QWidget& window, CanvasView* view, const PinModes& modes, const PinFileCard* card);
    ~PinFileSelection();
    PinFileSelection(const PinFileSelection&) = delete;
    PinFileSelection& operator=(const PinFileSelection&) = delete;

    // Not while the pin draws annotations.
    bool is_active() const;
    void click(int index, Qt::KeyboardModifiers modifiers);
    void clear();
    bool is_selected(int index) const;
    QList<QString> selected_paths() const;
    // What a drag from a card carries: the selection when the card is selected, else the card.
    QList<QString> drag_paths(int pressed_card) const;
    QRectF selection_rect() const;
    bool handle_key(QKeyEvent* event);
    // In card (scene) coordinates.
    void paint(QPainter* painter) const;
    void set_drop_hover(int index);
    int drop_hover() const { return drop_hover_; }
    void update_view();

  private:
    class Overlay;
    void select_range(int from, int to);

    const PinModes& modes_;
    // The pin's window, gone before its parts when it closes.
    QPointer<QWidget> window_;
    QWidget* raw_window_ = nullptr;
    const PinFileCard* card_ = nullptr;
    QBitArray selected_;
    int anchor_ = -1;
    int drop_hover_ = -1;
    QPointer<Overlay> overlay_;
};

// A selected card's frame, corner triangle and check mark.
void paint_selected_card(QPainter* painter, const QRectF& cell, const QColor& colour);

} // namespace velqa
