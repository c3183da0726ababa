/*
 * Runs one recognition window from launch to close: the constructor builds the widgets, places the
 * window and launches the thread last, and the thread's callbacks lead to show_progress() and
 * apply_result(). The recognised lines in lines_ and the table in table_ stay unchanged by edits,
 * so refresh_text() can format both pages anew after a menu choice. has_result_ separates a usable
 * result from the running, failed and cancelled states, and update_status() stays silent without
 * it. The status text and copy_result() share one order of preference: a selection on the image
 * first, then the page in front.
 */
#include "recognition/text_recognition_window.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "recognition/ocr_text_layout.h"
#include "recognition/original_image_view.h"
#include "recognition/recognition_controls.h"
#include "recognition/recognize_thread.h"
#include "recognition/recognized_table_view.h"
#include "recognition/recognized_text.h"
#include "recognition/result_placement.h"
#include "recognition/result_zoom.h"
#include "recognition/text_table/table_export.h"
#include "save/image_delivery.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/menus.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/text_edit.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace velqa {

namespace {

const char* const kTextContext = "TextRecognitionWindow";
// The page keys serve twice: as item keys of the page switch and as the stored value of
// app/ocr_result_view.
const QString kTextPage = QStringLiteral("text");
const QString kTablePage = QStringLiteral("table");
constexpr int kCopyFeedbackMs = 1500;
constexpr int kImagePaneWidth = 506;
constexpr int kPagesWidth = 598;
constexpr int kTextOnlyWidth = 718;
constexpr int kWindowHeight = 580;

QString text_tr_window(const char* text)
{
    return tr(text, kTextContext);
}

ToolSettingsManager* settings()
{
    return ToolSettingsManager::instance();
}

// The path picks the store and is also the key inside it, so both calls must get the same string.
void write_setting(const char* path, const QVariant& value)
{
    const QString key = QString::fromLatin1(path);
    settings()->store_for_path(key)->setValue(key, value);
}

ResultScreen screen_record(const QScreen* screen)
{
    return {screen->geometry(), screen->availableGeometry()};
}

} // namespace

// The order matters: the footer takes in status_icon_ and status_label_, apply_style() touches the
// editor, table, splitter and zoom, and the placement needs the finished layout. A null image
// leaves out the image pane and its switch.
TextRecognitionWindow::TextRecognitionWindow(const QImage& image, QWidget* parent, const std::optional<QRect>& region)
    : FrostedFramelessDialog(parent), region_(region)
{
    scale_dialog_font(this);
    // close() ends the object's life, so nothing may use the window once its close has been
    // handled.
    setAttribute(Qt::WA_DeleteOnClose);
    build_title_bar();
    status_label_ = new CaptionLabel(text_tr_window("Recognizing..."), this);
    apply_dialog_scale(status_label_);
    status_icon_ = new RecognitionStatusIcon(this);
    build_editor();
    build_table_page();
    pages_ = new QStackedWidget(this);
    pages_->addWidget(editor_);
    pages_->addWidget(table_card_);

    QWidget* toolbar = build_toolbar(!image.isNull());
    QWidget* footer = build_footer();
    auto* content = new QWidget(this);
    auto* content_layout = new QVBoxLayout(content);
    content_layout->setContentsMargins(0, 0, 0, 0);
    content_layout->setSpacing(0);
    content_layout->addWidget(toolbar);
    content_layout->addWidget(pages_, 1);

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("recognitionSplitter"));
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    if (!image.isNull()) {
        original_view_ = new OriginalImageView(image, splitter_);
        connect(original_view_, &OriginalImageView::text_selection_changed, this,
                &TextRecognitionWindow::on_image_selection_changed);
        splitter_->addWidget(original_view_);
    }
    splitter_->addWidget(content);
    // Only the page side has a stretch factor, so resizing the window mainly widens the pages and
    // leaves the image pane near its width. Its index is 1 beside an image and 0 without one,
    // hence indexOf().
    splitter_->setStretchFactor(splitter_->indexOf(content), 1);

    auto* layout = new QVBoxLayout(this);
    // The top margin keeps the content below the title bar, so build_title_bar() must already have
    // set it.
    layout->setContentsMargins(1, title_bar->height(), 1, 1);
    layout->setSpacing(0);
    layout->addWidget(splitter_, 1);
    layout->addWidget(footer);

    apply_dialog_scale_recursive(this);
    apply_style();
    update_pin_tooltip();
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { apply_style(); });
    apply_initial_geometry();
    // Launched last, because the callbacks write to the progress bar, status label, editor and
    // table built above.
    thread_ = RecognizeThread::launch(
        image, this,
        [this](QList<OcrTextLine> lines, QString status, text_table::Table table, OcrResult result) {
            apply_result(lines, status, table, result);
        },
        [this](OcrStage stage, qint64 done, qint64 total) { show_progress(stage, done, total); });
}

TextRecognitionWindow::~TextRecognitionWindow() = default;

// Runs before pages_ exists, so nothing here may lead to show_page().
void TextRecognitionWindow::build_title_bar()
{
    auto* bar = new FluentTitleBar(this);
    apply_dialog_scale(bar);
    bar->apply_scale();
    setTitleBar(bar);
    setWindowTitle(text_tr_window("Text recognition"));

    pin_button_ = new TitleBarPinButton(bar);
    apply_dialog_scale(pin_button_);
    pin_button_->setCheckable(true);
    pin_button_->setChecked(settings()->ocr_result_on_top());
    // clicked() comes from the user's action and not from setChecked(), so restoring the stored
    // state above writes no setting.
    connect(pin_button_, &QAbstractButton::clicked, this, &TextRecognitionWindow::set_always_on_top);
    bar->layout->insertWidget(bar->layout->indexOf(bar->minimize_button), pin_button_);

    page_switch_ = new SegmentedWidget(bar);
    page_switch_->setBackgroundVisible(true);
    page_switch_->setItemPadding(true, 12);
    page_switch_->addItem(kTextPage, text_tr_window("Text"));
    page_switch_->addItem(kTablePage, text_tr_window("Table"));
    page_switch_->setCurrentItem(kTextPage);
    apply_dialog_scale(page_switch_);
    // Stays hidden until apply_result() gets a table with cells; without one there is just the
    // text page.
    page_switch_->hide();
    // Connected after the first setCurrentItem(): earlier, that call could reach show_page(),
    // which would store the text page as the user's choice and use pages_ while it is null.
    connect(page_switch_, &SegmentedWidget::currentItemChanged, this,
            [this](const QString& key) { show_page(key, true); });
    // Centred in the bar: as much room on the left of the switch as the buttons take on the right.
    const int title_index = bar->layout->indexOf(bar->title_label);
    const int right = pin_button_->sizeHint().width() + bar->minimize_button->width() + bar->maximize_button->width() +
                      bar->close_button->width();
    const int left =
        bar->layout->contentsMargins().left() + bar->icon_label->width() + bar->title_label->sizeHint().width();
    // With 184 px of buttons on the right and 120 px of margin, icon and title on the left, 64 px
    // are added. When the left side is already wider, the spacing is 0.
    bar->layout->insertSpacing(title_index + 1, std::max(0, right - left));
    // The spacing went in at title_index + 1 and pushed the item that stood there to + 2, so the
    // switch goes to + 3, behind it. Changing the insertions above shifts these indices.
    bar->layout->insertWidget(title_index + 3, page_switch_, 0, Qt::AlignVCenter);
    bar->layout->insertStretch(title_index + 4, 1);
}

void TextRecognitionWindow::build_editor()
{
    editor_ = new TextEdit(this);
    editor_zoom_ = new ResultZoom(editor_);
    // The font size sits in the style sheet, so a zoom step has to rebuild it, and the status line
    // shows the new percent.
    connect(editor_zoom_, &ResultZoom::changed, this, [this] {
        apply_editor_style();
        update_status();
    });
    editor_->setAcceptRichText(false);
    // Read-only while the recognition runs, since its result replaces the whole document.
    // apply_result() lifts this on success and cancel_recognition() when the user gives up.
    editor_->setReadOnly(true);
    connect(editor_, &QTextEdit::selectionChanged, this, &TextRecognitionWindow::on_selection_changed);
    // For an edit Qt emits contentsChange() with the position and counts before contentsChanged(),
    // so track_edit() runs ahead of remember_text_state(), which is to see the map that belongs to
    // the new text.
    connect(editor_->document(), &QTextDocument::contentsChange, this, &TextRecognitionWindow::track_edit);
    connect(editor_->document(), &QTextDocument::contentsChanged, this, &TextRecognitionWindow::remember_text_state);
}

void TextRecognitionWindow::build_table_page()
{
    table_card_ = new QFrame(this);
    table_card_->setObjectName(QStringLiteral("tableCard"));
    table_view_ = new RecognizedTableView(table_card_);
    auto* layout = new QVBoxLayout(table_card_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(table_view_);
    // Set before the connection below, so restoring the stored choice is not written back as a new
    // one.
    table_view_->set_headers_visible(settings()->ocr_table_headers());
    connect(table_view_, &RecognizedTableView::headers_visibility_chosen, this,
            [](bool visible) { write_setting("app/ocr_table_headers", visible); });
    connect(table_view_, &RecognizedTableView::table_changed, this, &TextRecognitionWindow::update_status);
    connect(table_view_, &RecognizedTableView::zoom_changed, this, &TextRecognitionWindow::update_status);
    connect(table_view_, &QTableWidget::itemSelectionChanged, this, &TextRecognitionWindow::on_selection_changed);
}

// Layout and Copy start disabled and are enabled together in apply_result(), so they stay disabled
// after a failure or a cancelled run.
QWidget* TextRecognitionWindow::build_toolbar(bool with_image)
{
    layout_button_ = new RecognitionCommandButton(text_tr_window("Layout"), FluentIcon::Font, true, this);
    layout_button_->setEnabled(false);
    connect(layout_button_, &QPushButton::clicked, this, &TextRecognitionWindow::show_layout_menu);
    copy_button_ =
        new RecognitionCommandButton(text_tr_window("Copy"), svg_path(QStringLiteral("copy.svg")), false, this);
    const QFontMetrics metrics(copy_button_->font());
    // The button keeps its width while it says "Copied".
    copy_button_->setMinimumWidth(copy_button_->sizeHint().width() +
                                  std::max(0, metrics.horizontalAdvance(text_tr_window("Copied")) -
                                                  metrics.horizontalAdvance(text_tr_window("Copy"))));
    copy_button_->setEnabled(false);
    connect(copy_button_, &QPushButton::clicked, this, &TextRecognitionWindow::copy_result);
    // Owned by the button it resets, so the timer can't outlive it.
    copy_feedback_timer_ = new QTimer(copy_button_);
    copy_feedback_timer_->setSingleShot(true);
    copy_feedback_timer_->setInterval(kCopyFeedbackMs);
    connect(copy_feedback_timer_, &QTimer::timeout, this, &TextRecognitionWindow::reset_copy_button);

    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("recognitionToolbar"));
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(dialog_px(12), dialog_px(5), dialog_px(12), dialog_px(5));
    row->addWidget(layout_button_);
    // original_switch_ exists under the same condition as original_view_: an image that is not
    // null. apply_initial_geometry() relies on this pairing when it tests the view and then reads
    // the switch.
    if (with_image) {
        row->addSpacing(dialog_px(10));
        original_switch_ = new LabeledSwitch(text_tr_window("Original image"), this);
        original_switch_->setChecked(settings()->ocr_show_original());
        apply_dialog_scale(original_switch_);
        original_switch_->setMinimumWidth(original_switch_->sizeHint().width());
        // toggled() also fires for setChecked(), so the connection follows it; otherwise opening
        // the window would write the setting.
        connect(original_switch_, &QAbstractButton::toggled, this, [this](bool on) {
            write_setting("app/ocr_show_original", on);
            set_original_visible(on);
        });
        row->addWidget(original_switch_);
    }
    row->addStretch();
    row->addWidget(copy_button_);
    return toolbar;
}

// Both switches get their stored state before they are connected, so building the footer stores
// nothing. status_icon_ and status_label_ must exist by now.
QWidget* TextRecognitionWindow::build_footer()
{
    copy_directly_switch_ = new LabeledSwitch(text_tr_window("Copy directly next time"), this);
    copy_directly_switch_->setChecked(settings()->ocr_copy_directly());
    connect(copy_directly_switch_, &QAbstractButton::toggled, this,
            [](bool on) { write_setting("app/ocr_copy_directly", on); });
    close_after_copy_switch_ = new LabeledSwitch(text_tr_window("Close after copying"), this);
    close_after_copy_switch_->setChecked(settings()->ocr_close_after_copy());
    connect(close_after_copy_switch_, &QAbstractButton::toggled, this,
            [](bool on) { write_setting("app/ocr_close_after_copy", on); });

    auto* footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("recognitionFooter"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(dialog_px(16), dialog_px(6), dialog_px(12), dialog_px(6));
    row->setSpacing(dialog_px(6));
    row->addWidget(status_icon_);
    // The label takes the spare width, which keeps the bar, Cancel and the switches at the right
    // edge.
    row->addWidget(status_label_, 1);
    // A large screen takes minutes to read on a few cores: the bar says how far it has come.
    progress_bar_ = new QProgressBar(footer);
    // A range of 0 to 0 is Qt's busy state, for as long as no total is known. show_progress() sets
    // a real range and shows the bar.
    progress_bar_->setRange(0, 0);
    progress_bar_->setTextVisible(false);
    progress_bar_->setFixedSize(dialog_px(120), dialog_px(4));
    progress_bar_->hide();
    row->addWidget(progress_bar_);
    cancel_button_ = new PushButton(text_tr_window("Cancel"), footer);
    connect(cancel_button_, &QPushButton::clicked, this, &TextRecognitionWindow::cancel_recognition);
    row->addWidget(cancel_button_);
    row->addSpacing(dialog_px(10));
    row->addWidget(copy_directly_switch_);
    auto* divider = new QFrame(footer);
    divider->setObjectName(QStringLiteral("recognitionOptionDivider"));
    divider->setFixedSize(1, dialog_px(14));
    row->addWidget(divider);
    row->addWidget(close_after_copy_switch_);
    return footer;
}

// Apart from apply_style() because each zoom step needs it, while the rest of the window keeps its
// style.
void TextRecognitionWindow::apply_editor_style()
{
    const UIThemeTokens& t = theme_tokens();
    // At 150 percent a base of 15 px gives 22.5, which lround() takes up to 23; at 50 percent 7.5
    // becomes 8. The floor of 1 keeps the size in the style sheet positive.
    const int font_px = std::max(1, static_cast<int>(std::lround(dialog_px(15) * editor_zoom_->percent() / 100.0)));
    editor_->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; border: none; padding: %3px %4px; "
                                          "font: %5px %6; selection-background-color: %7; selection-color: %8; }")
                               .arg(QStringLiteral("transparent"), t.text_primary, QString::number(dialog_px(18)),
                                    QString::number(dialog_px(20)), QString::number(font_px), ui_font_family_css,
                                    t.accent, t.text_on_accent) +
                           scroll_bar_style_sheet());
}

// Runs once from the constructor and again at every theme change, so it must stay repeatable. The
// toolbar and footer have no members and are found by object name: renaming one means changing its
// lookup and its selector too.
void TextRecognitionWindow::apply_style()
{
    const UIThemeTokens& t = theme_tokens();
    apply_editor_style();
    if (auto* toolbar = findChild<QFrame*>(QStringLiteral("recognitionToolbar")))
        toolbar->setStyleSheet(
            QStringLiteral("#recognitionToolbar { background: transparent; border-bottom: 1px solid %1; }")
                .arg(t.divider));
    if (auto* footer = findChild<QFrame*>(QStringLiteral("recognitionFooter")))
        footer->setStyleSheet(QStringLiteral("#recognitionFooter { background: transparent; border-top: 1px solid %1; "
                                             "} #recognitionOptionDivider { background: %1; }")
                                  .arg(t.divider));
    table_card_->setStyleSheet(
        QStringLiteral("#tableCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(t.card_fill, t.card_stroke, QString::number(dialog_px(4))));
    splitter_->setStyleSheet(QStringLiteral("#recognitionSplitter::handle { background: %1; }").arg(t.divider));
    table_view_->apply_style();
}

// Chooses the screen first, then the size, then the place. The size is cut to the screen's
// available area, so a small screen gets a smaller window.
void TextRecognitionWindow::apply_initial_geometry()
{
    ResultPlacementInput input{settings()->ocr_result_position(), region_, QCursor::pos(),
                               settings()->ocr_result_last_center()};
    QList<ResultScreen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen_record(screen);
    const ResultScreen primary = screen_record(QGuiApplication::primaryScreen());
    const ResultScreen chosen = choose_result_screen(input, screens, primary);
    const bool image_shown = original_view_ && original_switch_->isChecked();
    // With dialog_px() at 1:1 this gives 506 + 1 + 598 = 1105 px with the image shown and 718 px
    // without. An image whose switch is off counts as not shown.
    const int wanted_width = image_shown
                                 ? dialog_px(kImagePaneWidth) + splitter_->handleWidth() + dialog_px(kPagesWidth)
                                 : dialog_px(kTextOnlyWidth);
    resize(std::min(chosen.available.width(), wanted_width),
           std::min(chosen.available.height(), dialog_px(kWindowHeight)));
    // Must follow resize(), as the placement works from the window's current size().
    move(place_result_window(input, size(), chosen));
    // Splits the width just set between the panes, or hides the image if the stored choice is off.
    if (original_view_)
        set_original_visible(original_switch_->isChecked());
}

void TextRecognitionWindow::show_progress(OcrStage stage, qint64 done, qint64 total)
{
    // A report that arrives after the result must not bring the bar back or overwrite the result's
    // status. With no positive total the bar stays as it is.
    if (has_result_ || total <= 0)
        return;
    // QProgressBar takes int while the counts are 64-bit, so the maximum is capped at 2^30.
    progress_bar_->setRange(0, int(std::min<qint64>(total, 1 << 30)));
    progress_bar_->setValue(int(std::clamp<qint64>(done, 0, total)));
    progress_bar_->show();
    // The strings are only marked for translation here and looked up below. The first has no
    // placeholders, so the replacements leave it as it is.
    const char* source = stage == OcrStage::finding_text
                             ? QT_TRANSLATE_NOOP("TextRecognitionWindow", "Finding text…")
                             : QT_TRANSLATE_NOOP("TextRecognitionWindow", "Reading lines: {done} of {total}…");
    status_label_->setText(text_tr_window(source)
                               .replace(QLatin1String("{done}"), QString::number(done))
                               .replace(QLatin1String("{total}"), QString::number(total)));
}

void TextRecognitionWindow::cancel_recognition()
{
    if (thread_)
        thread_->cancel();
    // Cleared so that closeEvent() does not cancel the same thread a second time.
    thread_ = nullptr;
    end_running_state();
    status_icon_->set_state(RecognitionStatusIcon::Failed);
    status_label_->setText(text_tr_window("Recognition cancelled"));
    log_info("文字识别已取消", "OCR");
    // Nothing was recognised, but the page is the user's to write in or paste into.
    editor_->setReadOnly(false);
    // has_result_ stays false, so update_status() returns early and the cancelled message remains
    // while the user types. Copy stays disabled, but closeEvent() can still copy what was written.
    editor_->setFocus();
}

// Shared by the result, the error and the cancel paths, so each ends with the same footer.
void TextRecognitionWindow::end_running_state()
{
    progress_bar_->hide();
    cancel_button_->hide();
}

void TextRecognitionWindow::apply_result(const QList<OcrTextLine>& lines, const QString& status,
                                         const text_table::Table& table, const OcrResult& result)
{
    end_running_state();
    // On failure the editor stays read-only, the buttons stay disabled and has_result_ stays
    // false, which keeps the error text in the status line.
    if (!status.isEmpty()) {
        status_icon_->set_state(RecognitionStatusIcon::Failed);
        status_label_->setText(recognition_error_text(status));
        return;
    }
    // Both must be set before set_recognized_text(): it builds the source map from lines_, and
    // update_status() writes nothing while has_result_ is false.
    lines_ = lines;
    has_result_ = true;
    if (original_view_)
        original_view_->set_text_layout(build_ocr_text_layout(result, QTransform()));
    status_icon_->set_state(RecognitionStatusIcon::Done);
    editor_->setReadOnly(false);
    set_recognized_text(recognized_text(lines_));
    // Undo must not lead back to the empty page before the result. The snapshots are keyed by undo
    // position, which the clearing resets, so they go too and the present text is recorded afresh
    // as the starting point.
    editor_->document()->clearUndoRedoStacks();
    snapshots_.clear();
    remember_text_state();
    log_info(
        LogMessage("文字识别完成: {count} 个字符", {{"count", qlonglong(code_point_count(editor_->toPlainText()))}}),
        "OCR");
    copy_button_->setEnabled(true);
    layout_button_->setEnabled(true);
    editor_->setFocus();
    // Kept as recognised; refresh_text() styles a fresh copy from it whenever a format setting
    // changes.
    table_ = table;
    if (table_.cells.isEmpty())
        return;
    table_view_->set_table(styled_table(table_), false);
    page_switch_->show();
    log_info(LogMessage("文字识别发现表格: {rows} 行 {columns} 列", {{"rows", table_.rows}, {"columns", table_.cols}}),
             "OCR");
    // Opens the page the user last chose but does not store it, as this is no choice of theirs.
    show_page(settings()->ocr_result_view(), false);
}

// Replaces the whole text and then brings the map, the snapshot, the status and the highlight in
// line with it. The text must come from the current lines_ and settings, because the map is
// computed from those and not from the argument.
void TextRecognitionWindow::set_recognized_text(const QString& text)
{
    // Raised while the document sends its change signals, since source_map_ still describes the
    // old text at that point.
    updating_text_ = true;
    QTextCursor cursor(editor_->document());
    // One edit block makes the selection and insertion a single undo step. setPlainText() would
    // throw away the undo history instead, and with it the way back to the text before a layout
    // change.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    updating_text_ = false;
    source_map_ = format_recognized_text(lines_).sources;
    // The map must hold one entry per UTF-16 unit. If the lengths differ, say 12 units and 11
    // sources, all 12 become (-1, -1): the text then has no link to the image, but no index is out
    // of step.
    if (source_map_.size() != text.size())
        source_map_ = QList<OcrCharSource>(text.size(), OcrCharSource{-1, -1});
    // The change signals above came before the new map, so the state is recorded again now that
    // text and map match.
    remember_text_state();
    update_status();
    update_highlight();
}

// Formats from lines_, not from the editor, so edits made by hand are replaced by the newly
// formatted text; undo brings them back.
void TextRecognitionWindow::refresh_text()
{
    set_recognized_text(recognized_text(lines_));
    if (!table_.cells.isEmpty())
        table_view_->set_table(styled_table(table_), true);
}

bool TextRecognitionWindow::table_page_current() const
{
    return pages_->currentWidget() == table_card_;
}

// Safe to call after any change of selection, page, zoom or content, as it works the whole line
// out again from the widgets.
void TextRecognitionWindow::update_status()
{
    if (!has_result_)
        return;
    const QString image_text = original_view_ ? original_view_->selected_text() : QString();
    // A selection on the image wins whichever page is in front, just as in copy_result(), so the
    // count shown is that of the text Copy would take.
    if (!image_text.isEmpty()) {
        status_label_->setText(selected_characters_text(image_text));
        return;
    }
    QString text;
    int zoom = 100;
    if (table_page_current()) {
        // An empty summary means there is no selection to describe, and the size of the table is
        // shown instead.
        text = table_view_->selection_summary();
        if (text.isEmpty())
            text = table_size_text(QT_TRANSLATE_NOOP("TextRecognitionWindow", "%1 rows × %2 columns"),
                                   table_view_->table());
        zoom = table_view_->zoom_percent();
    } else {
        const QTextCursor cursor = editor_->textCursor();
        // selection().toPlainText() gives ordinary line feeds, where selectedText() would return
        // U+2029 between paragraphs.
        text = cursor.hasSelection()
                   ? selected_characters_text(cursor.selection().toPlainText())
                   : text_tr_window("Recognized %1 characters")
                         .replace(QLatin1String("%1"), QString::number(code_point_count(editor_->toPlainText())));
        zoom = editor_zoom_->percent();
    }
    // Shown only away from 100, for instance "Recognized 12 characters · 150%".
    if (zoom != 100)
        text += QStringLiteral(" · %1%").arg(zoom);
    status_label_->setText(text);
}

// Any key but the table's leads to the text page, and so does the table's while table_ has no
// cells. What is stored is the page really shown, not the key asked for.
void TextRecognitionWindow::show_page(const QString& key, bool persist)
{
    const QString target = key == kTablePage && !table_.cells.isEmpty() ? kTablePage : kTextPage;
    if (persist)
        write_setting("app/ocr_result_view", target);
    {
        // The switch's currentItemChanged() calls this method with persist set. Without the
        // blocker, a call with persist false would come back and store the page after all.
        const QSignalBlocker blocker(page_switch_);
        page_switch_->setCurrentItem(target);
    }
    if (target == kTablePage) {
        pages_->setCurrentWidget(table_card_);
        // Comes after the page change, as it measures the window around the page area.
        widen_for_table();
        table_view_->setFocus();
    } else {
        pages_->setCurrentWidget(editor_);
        editor_->setFocus();
    }
    update_status();
    update_highlight();
}

// Grows the window at most once, and never shrinks it. The flag is set even if no growth is
// needed, so later page changes leave a size the user has chosen alone.
void TextRecognitionWindow::widen_for_table()
{
    if (table_widened_)
        return;
    table_widened_ = true;
    // Adds up the columns, the row headers if visible, the scroll bar, a small reserve and what
    // the window holds beside the pages. A 900 px table with 30 px headers and a 14 px bar, in a
    // 718 px window with 716 px pages, needs 900 + 30 + 14 + 4 + 2 = 950 px.
    const int needed = table_view_->natural_width() +
                       (table_view_->headers_visible() ? table_view_->verticalHeader()->sizeHint().width() : 0) +
                       table_view_->verticalScrollBar()->sizeHint().width() + dialog_px(4) +
                       (width() - pages_->width());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen->availableGeometry();
    // On a 1920 px screen the cap is 1536, so those 950 px are granted; on a 1000 px screen the
    // window stops at 800.
    const int target = std::min(needed, static_cast<int>(0.8 * available.width()));
    if (target <= width())
        return;
    QRect g = geometry();
    // QRect's right edge is left + width - 1, hence the -1: from 100, a width of 950 ends at 1049.
    g.setRight(g.left() + target - 1);
    // Past the right edge the window moves left at full width. The target is at most 80 percent of
    // the available width, so the left check that follows can't push it out on the right again.
    if (g.right() > available.right())
        g.moveRight(available.right());
    if (g.left() < available.left())
        g.moveLeft(available.left());
    setGeometry(g);
}

// Check marks are read from the settings at each build, so the exclusive choices need no action
// group: the next menu shows the new state.
QMenu* TextRecognitionWindow::build_layout_menu()
{
    auto* menu = new QMenu(this);
    const bool on_table = table_page_current();
    // The lambda captures by reference and is only called inside this method, but the triggered
    // handlers outlive it. They copy the mode pointer, so a mode must be a string literal or
    // something that lives as long.
    const auto layout_item = [&](const char* label, const char* mode) {
        QAction* action = menu->addAction(text_tr_window(label));
        action->setCheckable(true);
        action->setChecked(settings()->ocr_layout_mode() == QLatin1String(mode));
        // Line layout can't be chosen on the table page, while the spaces and punctuation items
        // stay enabled there.
        action->setEnabled(!on_table);
        connect(action, &QAction::triggered, this, [this, mode] {
            settings()->set_ocr_layout_mode(QString::fromLatin1(mode));
            refresh_text();
        });
    };
    layout_item(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Auto"), "auto");
    layout_item(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Remove line breaks"), "single_line");
    layout_item(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Keep every line"), "multiline");
    menu->addSeparator();
    QAction* spaces = menu->addAction(text_tr_window("Remove spaces"));
    spaces->setCheckable(true);
    spaces->setChecked(settings()->ocr_remove_spaces());
    // Stores first and refreshes after, as the formatting reads the settings again; the layout and
    // punctuation handlers keep the same order.
    connect(spaces, &QAction::triggered, this, [this](bool on) {
        write_setting("app/ocr_remove_spaces", on);
        refresh_text();
    });
    QAction* copy_on_close = menu->addAction(text_tr_window("Copy text when closing"));
    copy_on_close->setCheckable(true);
    copy_on_close->setChecked(settings()->ocr_copy_on_close());
    // Concerns closing alone, so nothing is formatted again.
    connect(copy_on_close, &QAction::triggered, this, [](bool on) { write_setting("app/ocr_copy_on_close", on); });
    menu->addSeparator();
    QMenu* punctuation = menu->addMenu(text_tr_window("Punctuation"));
    const auto punctuation_item = [&](const char* label, const char* mode) {
        QAction* action = punctuation->addAction(text_tr_window(label));
        action->setCheckable(true);
        action->setChecked(settings()->ocr_punctuation() == QLatin1String(mode));
        connect(action, &QAction::triggered, this, [this, mode] {
            settings()->set_ocr_punctuation(QString::fromLatin1(mode));
            refresh_text();
        });
    };
    punctuation_item(QT_TRANSLATE_NOOP("TextRecognitionWindow", "As recognized"), "keep");
    punctuation_item(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Half-width"), "halfwidth");
    punctuation_item(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Full-width"), "fullwidth");
    style_menu(menu, theme_tokens());
    style_menu(punctuation, theme_tokens());
    install_submenu_positioners(menu);
    return menu;
}

void TextRecognitionWindow::show_layout_menu()
{
    QMenu* menu = build_layout_menu();
    // exec() blocks in its own event loop until the menu closes, so a chosen action's handler has
    // run before the menu is given up for deletion.
    menu->exec(layout_button_->mapToGlobal(QPoint(0, layout_button_->height() + dialog_px(3))));
    menu->deleteLater();
}

// Takes the first that applies: the selection on the image, the table, or the text. Within a page
// a selection is preferred to the whole.
void TextRecognitionWindow::copy_result()
{
    const QString image_text = original_view_ ? original_view_->selected_text() : QString();
    if (!image_text.isEmpty()) {
        QGuiApplication::clipboard()->setText(image_text);
    } else if (table_page_current()) {
        // One selected cell is what a plain click leaves, so it counts as no selection and the
        // whole table is copied; from two cells on, just the selection is.
        if (table_view_->selectedItems().size() > 1)
            table_view_->copy_selection();
        else
            text_table::copy_table_to_clipboard(table_view_->table());
    } else {
        const QTextCursor cursor = editor_->textCursor();
        QGuiApplication::clipboard()->setText(cursor.hasSelection() ? cursor.selection().toPlainText()
                                                                    : editor_->toPlainText());
    }
    keep_serving_clipboard();
    if (close_after_copy_switch_->isChecked()) {
        // Set before close(), because closeEvent() runs inside that call and would otherwise
        // replace the selection just copied with the whole page.
        closing_after_copy_ = true;
        close();
        return;
    }
    copy_button_->setText(text_tr_window("Copied"));
    copy_button_->setIcon(fluent_icon_path(FluentIcon::CheckWhite));
    // Starting a running timer begins its interval again, so a second click keeps "Copied" up for
    // a full 1500 ms more.
    copy_feedback_timer_->start();
}

void TextRecognitionWindow::reset_copy_button()
{
    copy_button_->setText(text_tr_window("Copy"));
    copy_button_->setIcon(svg_path(QStringLiteral("copy.svg")));
}

// The button has already toggled when clicked() arrives, so the tooltip can read its state from
// isChecked().
void TextRecognitionWindow::set_always_on_top(bool checked)
{
    write_setting("app/ocr_result_on_top", checked);
    update_pin_tooltip();
    set_window_topmost(winId(), checked);
}

void TextRecognitionWindow::update_pin_tooltip()
{
    pin_button_->setToolTip(pin_button_->isChecked() ? text_tr_window("Always on top: ON")
                                                     : text_tr_window("Always on top: OFF"));
}

// The constructor only checks the button; the stored state reaches the native window here, at each
// show.
void TextRecognitionWindow::showEvent(QShowEvent* event)
{
    FrostedFramelessDialog::showEvent(event);
    set_window_topmost(winId(), pin_button_->isChecked());
}

void TextRecognitionWindow::set_original_visible(bool visible)
{
    if (!original_view_)
        return;
    original_view_->setVisible(visible);
    // A hidden image must not keep a selection, since copy_result() and update_status() would go
    // on preferring text the user can no longer see.
    if (!visible) {
        original_view_->clear_text_selection();
        return;
    }
    // Brings the splitter to its current width before it is read; during construction the window
    // has been resized but not yet laid out. A width of 1103 then splits into 506 and 1103 - 506 -
    // 1 = 596.
    layout()->activate();
    splitter_->setSizes({dialog_px(kImagePaneWidth),
                         std::max(1, splitter_->width() - dialog_px(kImagePaneWidth) - splitter_->handleWidth())});
    update_highlight();
}

void TextRecognitionWindow::closeEvent(QCloseEvent* event)
{
    // Closing may come in the middle of a run, whose callbacks use this window's widgets, so the
    // run is cancelled first.
    if (thread_) {
        thread_->cancel();
        thread_ = nullptr;
    }
    // Copies the whole page and ignores selections. It is skipped when Copy itself closed the
    // window, and an empty text leaves the clipboard's content in place.
    if (settings()->ocr_copy_on_close() && !closing_after_copy_) {
        if (table_page_current())
            text_table::copy_table_to_clipboard(table_view_->table());
        else if (const QString text = editor_->toPlainText(); !text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
        keep_serving_clipboard();
    }
    if (settings()->ocr_result_position() == QLatin1String("last_position")) {
        // The centre is stored rather than the corner, and goes into the next window's placement.
        // A 718 by 580 window at (100, 50) stores "458,339".
        const QPoint centre = geometry().center();
        write_setting("app/ocr_result_last_center", QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y()));
    }
    FrostedFramelessDialog::closeEvent(event);
}

// The window has no parent and deletes itself on close, so the caller must not delete it, and
// should keep the pointer in a QPointer if it outlasts the call.
TextRecognitionWindow* open_text_recognition_window(const QImage& image, const std::optional<QRect>& region)
{
    auto* window = new TextRecognitionWindow(image, nullptr, region);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace velqa
