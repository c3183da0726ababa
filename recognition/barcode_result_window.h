#pragma once
// The window that shows what a code scan found: the image with every code outlined and
// numbered on the left; on the right a summary, one card per code and the switch that makes
// the next scan of a single code copy it at once. Hovering a card highlights its code and
// hovering a code marks its card. Deletes itself when closed. GUI thread only.

#include "recognition/barcode_reader.h"
#include "ui/kit/frameless_window.h"

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;

namespace velqa {

class BodyLabel;
class CheckBox;
class CodeCard;
class CodeImageView;

class BarcodeResultWindow : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    BarcodeResultWindow(const QImage& image, const std::vector<BarcodeResult>& codes, QWidget* parent = nullptr);
    // The window over the image before its codes are known, to be built while they are read:
    // show_codes fills it in.
    explicit BarcodeResultWindow(const QImage& image, QWidget* parent = nullptr);
    ~BarcodeResultWindow() override;

    // Outlines the codes in the image, says how many were found and lists one card per code.
    // Called once, on a window made without its codes.
    void show_codes(const std::vector<BarcodeResult>& codes);

    // Marks code index in the image and in the list; -1 clears.
    void set_active_index(int index);
    void apply_theme();
    // Sizes the window to the image and the panel within 80 % of the screen under the
    // pointer (never below its minimum) and centres it there.
    void fit_to_screen(const QImage& image);

    CodeImageView* image_view() const { return image_view_; }
    BodyLabel* summary() const { return summary_; }
    const std::vector<CodeCard*>& cards() const { return cards_; }
    CheckBox* copy_single_box() const { return copy_single_; }
    QScrollArea* scroll_area() const { return scroll_; }

  private:
    QWidget* build_card_list(const std::vector<BarcodeResult>& codes);
    QWidget* build_side_panel();

    CodeImageView* image_view_ = nullptr;
    BodyLabel* summary_ = nullptr;
    std::vector<CodeCard*> cards_;
    CheckBox* copy_single_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* side_panel_ = nullptr;
};

// The found codes to the user: with copy_single and exactly one code its text goes to the
// clipboard behind a toast and null is returned; otherwise the result window opens and is
// returned.
QWidget* present_barcode_results(const QImage& image, const std::vector<BarcodeResult>& codes, bool copy_single);

// A result window built on the GUI thread while a worker reads the codes of its image. Made on
// the worker (the building is posted to the GUI thread before the reading starts); present runs
// on the GUI thread. Whatever is still unshown when the last holder lets go is deleted.
class PendingResultWindow {
  public:
    explicit PendingResultWindow(const QImage& image);
    ~PendingResultWindow();
    PendingResultWindow(const PendingResultWindow&) = delete;
    PendingResultWindow& operator=(const PendingResultWindow&) = delete;

    // Fills the window in with the codes and shows it (built here if the posted building has not
    // run yet). Once.
    QWidget* present(const std::vector<BarcodeResult>& codes);

  private:
    struct Slot;
    QImage image_;
    std::shared_ptr<Slot> slot_; // touched on the GUI thread only
};

// Builds a result window over a small picture with two codes, paints it into an image and
// deletes it: the one-time work of the first window (fonts, styles, paint paths) is then done.
void warm_up_barcode_result_window();

// Decodes the image, logs the scan and presents the codes like present_barcode_results. The
// codes are read on a thread of their own while the window is built here, unless the scan ends
// at the clipboard. An image the reader refuses (too large) is reported in a message box; null
// is returned then.
// before_showing (the editor's close) runs once, while the codes are read, before anything shows.
QWidget* scan_barcodes(const QImage& image, bool copy_single, const std::function<void()>& before_showing = {});

} // namespace velqa
