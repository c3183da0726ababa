#pragma once
// A text pin's content: a page of text that stays text. The page is rendered afresh, off the GUI
// thread, for every size the pin shows, so it stays crisp at any zoom; its lines are the pin's
// text layer; the formatting toggle lays the page out again as plain or rich text.

#include "pin/pin_commands.h"
#include "pin/pin_content.h"

#include <memory>

namespace velqa {

class PinTextContent;

class TextPinContent : public PinContent {
  public:
    TextPinContent(const PinContext& context, std::unique_ptr<PinTextContent> page);
    ~TextPinContent() override;
    // The rows of a text pin's copies and of its formatting.
    static std::span<const PinCommand> commands();

    const PinTextContent* text() const override { return page_.get(); }
    bool relayout_running() const { return relayout_running_; }
    void toggle_formatting();
    void copy_plain_text();

    void refresh_background() override;
    QPixmap render_pixmap(double scale) const override;
    bool copy() override;
    bool copy_own_text() override;
    void describe(PinMenuState& state) const override;
    QRectF fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base) override;
    TextPinContent* text_page() override { return this; }

  private:
    void show_page_lines();
    void relay_out();
    void refresh_page(QSize target);

    std::unique_ptr<PinTextContent> page_;
    quint64 generation_ = 0;
    bool rich_wanted_ = false;
    bool rich_change_pending_ = false;
    bool relayout_running_ = false;
};

} // namespace velqa
