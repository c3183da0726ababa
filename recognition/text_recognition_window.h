#pragma once
// The result of one text recognition of a captured image: the recognised text in an editable
// page, the rebuilt table (when one was found) in a table page, and the image beside them with
// the text selectable on it. The window starts its own recognition, shows a spinner, how far
// it has come and Cancel until the result comes, then lets the user re-format, edit and copy.
// Whatever is selected in the text, the table or the image is outlined on the image through a
// source map that follows every edit, undo and redo. GUI thread only; it deletes itself when
// closed.

#include "ocr/ocr_result.h"
#include "recognition/ocr_text_format.h"
#include "recognition/source_runs.h"
#include "recognition/text_table/table.h"
#include "ui/kit/frameless_window.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRect>

#include <map>
#include <optional>

class QFrame;
class QMenu;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTimer;

namespace velqa {

class CaptionLabel;
class LabeledSwitch;
class OriginalImageView;
class PushButton;
class RecognitionCommandButton;
class RecognitionStatusIcon;
class RecognizeThread;
class RecognizedTableView;
class ResultZoom;
class SegmentedWidget;
class TextEdit;
class TitleBarPinButton;

class TextRecognitionWindow : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    static constexpr std::size_t MAX_SNAPSHOTS = 200;

    TextRecognitionWindow(const QImage& image, QWidget* parent, const std::optional<QRect>& region);
    ~TextRecognitionWindow() override;

    // The recognition's completion; an empty status is a success.
    void apply_result(const QList<OcrTextLine>& lines, const QString& status, const text_table::Table& table,
                      const OcrResult& result);

    // For tests and pictures: the parts a user sees and works with.
    TextEdit* editor() const { return editor_; }
    RecognizedTableView* table_view() const { return table_view_; }
    OriginalImageView* original_view() const { return original_view_; }
    CaptionLabel* status_label() const { return status_label_; }
    RecognitionStatusIcon* status_icon() const { return status_icon_; }
    RecognitionCommandButton* copy_button() const { return copy_button_; }
    RecognitionCommandButton* layout_button() const { return layout_button_; }
    SegmentedWidget* page_switch() const { return page_switch_; }
    LabeledSwitch* original_switch() const { return original_switch_; }
    LabeledSwitch* close_after_copy_switch() const { return close_after_copy_switch_; }
    // Shown while the recognition runs: how far it has come, and Cancel.
    QProgressBar* progress_bar() const { return progress_bar_; }
    PushButton* cancel_button() const { return cancel_button_; }
    ResultZoom* editor_zoom() const { return editor_zoom_; }
    const QList<OcrCharSource>& source_map() const { return source_map_; }
    bool table_page_current() const;
    void show_page(const QString& key, bool persist);
    void copy_result();
    // Built fresh for every opening; the caller owns it.
    QMenu* build_layout_menu();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void build_title_bar();
    void build_editor();
    void build_table_page();
    QWidget* build_toolbar(bool with_image);
    QWidget* build_footer();
    void apply_style();
    void apply_editor_style();
    void apply_initial_geometry();

    void show_progress(OcrStage stage, qint64 done, qint64 total);
    // Stops the recognition: its result never comes, and the window stays open and usable.
    void cancel_recognition();
    void end_running_state();
    void set_recognized_text(const QString& text);
    void refresh_text();
    void update_status();
    void show_layout_menu();
    void reset_copy_button();
    void set_always_on_top(bool checked);
    void update_pin_tooltip();
    void set_original_visible(bool visible);
    void widen_for_table();

    // The source map and the highlights.
    void track_edit(int position, int removed, int added);
    void remember_text_state();
    void update_highlight();
    QList<QPolygonF> text_highlights() const;
    void on_selection_changed();
    void on_image_selection_changed();

    TitleBarPinButton* pin_button_ = nullptr;
    CaptionLabel* status_label_ = nullptr;
    QProgressBar* progress_bar_ = nullptr;
    PushButton* cancel_button_ = nullptr;
    TextEdit* editor_ = nullptr;
    RecognitionCommandButton* layout_button_ = nullptr;
    RecognitionCommandButton* copy_button_ = nullptr;
    LabeledSwitch* copy_directly_switch_ = nullptr;
    LabeledSwitch* close_after_copy_switch_ = nullptr;
    SegmentedWidget* page_switch_ = nullptr;
    RecognizedTableView* table_view_ = nullptr;
    LabeledSwitch* original_switch_ = nullptr;
    OriginalImageView* original_view_ = nullptr;
    QSplitter* splitter_ = nullptr;
    std::optional<QRect> region_;
    QList<OcrTextLine> lines_;
    bool has_result_ = false;
    QList<OcrCharSource> source_map_; // one per UTF-16 unit of the editor's text
    bool updating_text_ = false;
    struct TextSnapshot {
        QString text;
        QList<SourceRun> sources; // source_map_ as it was with that text
    };
    std::map<int, TextSnapshot> snapshots_; // by the document's undo position
    text_table::Table table_;               // as recognised
    QPointer<RecognizeThread> thread_;
    QStackedWidget* pages_ = nullptr;
    QFrame* table_card_ = nullptr;
    RecognitionStatusIcon* status_icon_ = nullptr;
    QTimer* copy_feedback_timer_ = nullptr;
    ResultZoom* editor_zoom_ = nullptr;
    bool table_widened_ = false;
    bool closing_after_copy_ = false;
};

// Opens the window at once in its "Recognizing..." state; it deletes itself when closed.
TextRecognitionWindow* open_text_recognition_window(const QImage& image, const std::optional<QRect>& region);

} // namespace velqa
