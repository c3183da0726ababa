#pragma once
// A text pin's content: a page of text that stays text. The page is rendered afresh, off the GUI
// thread, for every size the pin shows, so it stays crisp at any zoom; its lines are the pin's
// text layer; the formatting toggle lays the page out again as plain or rich text. A page taller
// than its window scrolls inside it: only the rows around the window are ever drawn, and the
// text layer holds the lines shown.

#include "pin/content/pin_content.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_scroll_bar.h"
#include "pin/pin_commands.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace velqa {

class PinContentFrame;

class TextPinContent : public PinContent {
  public:
    TextPinContent(const PinContext& context, PinContentFrame& frame, std::unique_ptr<PinTextContent> page);
    ~TextPinContent() override;
    // The rows of a text pin's copies and of its formatting.
    static std::span<const PinCommand> commands();

    const PinTextContent* text() const override { return page_.get(); }
    bool relayout_running() const { return relayout_running_; }
    void toggle_formatting();
    void copy_plain_text();

    // The page row at the window's top, and how far it goes.
    double scroll_position() const { return shown_top_; }
    double max_scroll() const;
    // Scrolls by page rows; false when the page fits its window.
    bool scroll_by(double rows);
    bool scroll_to(double row);
    // The rows drawn for the window last (their picture handed to the background); none before.
    const TextPageBand* drawn_band() const;
    QSize drawn_pixels() const { return band_pixmap_.size(); }
    // The bar showing where the window stands; none while the page fits its window.
    TextPinScrollBar* scroll_bar() const { return scroll_bar_; }

    void refresh_background() override;
    QPixmap render_pixmap(double scale) const override;
    // An output takes the whole page, however little of it the window shows.
    bool renders_own_output() const override { return true; }
    QImage render_output(double scale, const QImage& annotations) const override;
    std::optional<QString> picture_refusal(double scale, const QString& format,
                                           const SaveOptions& options) const override;
    bool copy() override;
    bool copy_own_text() override;
    bool copy_selected_text() override;
    void describe(PinMenuState& state) const override;
    QRectF fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base) override;
    bool handle_key(QKeyEvent* event) override;
    bool handle_key_before_selection(QKeyEvent* event) override;
    bool handle_plain_wheel(QWheelEvent* event) override;
    void window_resized() override;
    void shutdown() override;
    TextPinContent* text_page() override { return this; }

  private:
    void show_page_lines();
    void relay_out();
    void refresh_page(QSize target);
    // Shows the drawn rows at the scroll position and the lines there; asks for new rows when the
    // window nears the edge of the drawn ones.
    void show_scrolled();
    void update_view_lines();
    bool band_covers_view() const;
    bool band_runs_short() const;
    double line_step() const;
    void place_scroll_bar();
    bool everything_selected() const;

    PinContentFrame& frame_;
    std::unique_ptr<PinTextContent> page_;
    quint64 generation_ = 0;
    bool rich_wanted_ = false;
    bool rich_change_pending_ = false;
    bool relayout_running_ = false;

    // The scroll position asked for and the one shown, on the pixel grid of the drawn rows.
    double scroll_ = 0;
    double shown_top_ = 0;
    // The rows drawn last (their picture kept as band_pixmap_) and the window size they fit.
    std::optional<TextPageBand> band_;
    QPixmap band_pixmap_;
    QSize band_display_;
    // Where the text layer's lines were taken from, and whether the drawn rows held all shown.
    double layout_top_ = 0;
    bool layout_complete_ = false;
    // Select All took the whole text, not only the lines shown.
    bool whole_selected_ = false;
    QPointer<TextPinScrollBar> scroll_bar_;
};

} // namespace velqa
