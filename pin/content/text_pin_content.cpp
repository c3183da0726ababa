/*
 * Shows a laid-out text page in a pin window and scrolls it, drawing a band of rows around the
 * window at a time. Keys, wheel and scroll bar end in scroll_to, which sets scroll_ and calls
 * show_scrolled; that places the band, rebuilds the text layer and asks refresh_page for a new
 * band when rows run short. The finished band comes back through show_scrolled. shown_top_ is the
 * row really shown, scroll_ moved onto the drawn pixels, and selection, scroll bar and output
 * follow it. Switching the formatting replaces page_ and raises generation_, so bands of the
 * former page are dropped.
 */
#include "pin/content/text_pin_content.h"

#include "canvas/items/background_item.h"
#include "pin/content/pin_content_frame.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/output/pin_drag_out.h"
#include "pin/output/pin_output.h"
#include "pin/pin_context.h"
#include "pin/pin_parts.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/toolbar/pin_context_menu.h"

#include "pin/content/text_pin_placement.h"
#include "pin/content/text_pin_scroll_bar.h"
#include "recognition/pin_text_selection.h"
#include "save/image_format.h"
#include "ui/i18n.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTransform>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

// Copy text and copy image go through the pin's output, the other two straight to the text page.
// Keep formatting appears when there is rich text to switch to, ticked from the state describe()
// fills in.
const PinCommand TEXT_PIN_ROWS[] = {
    {.id = "copy_page_text",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy text"),
     .key = SettingKeyId::inapp_copy_pin,
     .menu = PIN_MENU,
     .shown = pin_shown::text_pin,
     .run = run_on<&PinParts::output, &PinOutput::copy_content>},
    {.id = "copy_plain_text",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy plain text"),
     .menu = PIN_MENU,
     .shown = pin_shown::text_pin,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->text_page()->copy_plain_text(); }>},
    {.id = "copy_page_image",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy image"),
     .menu = PIN_MENU,
     .shown = pin_shown::text_pin,
     .run = run_on<&PinParts::output, &PinOutput::copy_image>},
    {.id = "keep_formatting",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Keep text formatting"),
     .menu = PIN_MENU,
     .shown = [](const PinMenuState& s) { return !s.thumbnail && s.has_rich_text; },
     .checked = [](const PinMenuState& s) { return s.keep_formatting; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->text_page()->toggle_formatting(); }>},
};

// Carries the selection over to a window moved over the page: each line still shown keeps its
// selected characters; the lines scrolled away let theirs go with them.
void keep_selection(const OcrTextLayout& before, double before_top, OcrTextLayout& after, double after_top)
{
    // Lines are matched by page row, as each layout counts from its own window top: a line at 40
    // under top 100 and one at 20 under top 120 are both at row 140. The half row absorbs
    // rounding.
    constexpr double SAME_LINE = 0.5;
    size_t next = 0;
    for (size_t i = 0; i < before.blocks.size() && i < before.selections.size(); ++i) {
        const auto [first, end] = before.selections[i];
        if (first >= end)
            continue;
        const double top = before.blocks[i].bounds.top() + before_top;
        // Relies on both layouts listing their lines from top to bottom: next never goes back, so
        // one pass serves them all.
        while (next < after.blocks.size() && after.blocks[next].bounds.top() + after_top < top - SAME_LINE)
            ++next;
        if (next < after.blocks.size() && std::abs(after.blocks[next].bounds.top() + after_top - top) <= SAME_LINE &&
            after.blocks[next].text == before.blocks[i].text)
            after.selections[next] = {first, end};
    }
}

} // namespace

std::span<const PinCommand> TextPinContent::commands()
{
    return TEXT_PIN_ROWS;
}

// page must not be null: its layout and size are read at once.
TextPinContent::TextPinContent(const PinContext& context, PinContentFrame& frame, std::unique_ptr<PinTextContent> page)
    : PinContent(context), frame_(frame), page_(std::move(page))
{
    ++generation_;
    show_page_lines();
    place_scroll_bar();
}

TextPinContent::~TextPinContent()
{
    // The background asks this content for its page while it is drawn.
    if (BackgroundItem* shown = background())
        shown->set_image_provider({});
    // The bar's callback holds this content, so the bar must not outlive it.
    delete scroll_bar_.data();
}

void TextPinContent::shutdown()
{
    delete scroll_bar_.data();
    PinContent::shutdown();
}

// The page's lines are the pin's text layer: selectable and copied like recognised text; the
// rows the window shows are drawn when a painter asks for them.
void TextPinContent::show_page_lines()
{
    if (PinOCRManager* ocr = context_.ocr)
        ocr->set_layout(page_->text_layout);
    // The layout just set is the page's first rows, counted from row 0. It is complete when the
    // page fits the window; otherwise update_view_lines rebuilds it once a band is there, even if
    // the top has not moved.
    layout_top_ = 0;
    layout_complete_ = max_scroll() <= 0;
    if (BackgroundItem* shown = background())
        shown->set_image_provider([this] { return page_->render_view(shown_top_, context_.base_size, 1.0); });
}

// The furthest top row: a 3000 row page in an 800 row window gives 2200. Zero means the page fits,
// which the callers take as nothing to scroll.
double TextPinContent::max_scroll() const
{
    return std::max(0, page_->page_size.height() - context_.base_size.height());
}

const TextPageBand* TextPinContent::drawn_band() const
{
    // The pointer holds until the next band arrives or the page is replaced.
    return band_ ? &*band_ : nullptr;
}

void TextPinContent::refresh_background()
{
    const std::optional<QSize> target = shown_image_size();
    if (target && !shows_size(*target))
        refresh_page(*target);
}

void TextPinContent::refresh_page(QSize target)
{
    const quint64 generation = generation_;
    // Rounded down so that a top row showing in part is drawn too.
    const TextPageView view{int(std::floor(scroll_)), context_.base_size, target, context_.window.devicePixelRatioF()};
    start_text_page_job(*page_, view, this, [this, generation, target](TextPageBand band) {
        // By the time a band arrives the pin may be closing, the page replaced or the window
        // resized; such a band has the wrong rows or pixels and is dropped.
        if (context_.modes.closing || generation != generation_ || target != background_size())
            return;
        // The pixels go to the pixmap before the band is moved; from then on band_ serves for its
        // rows and lines.
        band_pixmap_ = QPixmap::fromImage(std::move(band.image));
        band_ = std::move(band);
        band_display_ = target;
        show_scrolled();
    });
}

bool TextPinContent::band_covers_view() const
{
    if (!band_ || band_display_ != background_size())
        return false;
    // Half a row of tolerance at the bottom: a band of rows 900 to 3300 covers an 800 row window
    // at 2500, but not at 2501.
    return scroll_ >= band_->top && scroll_ + context_.base_size.height() <= band_->top + band_->rows + 0.5;
}

// Fewer rows left beyond the window than half of what a fresh render draws there.
bool TextPinContent::band_runs_short() const
{
    if (!band_)
        return true;
    const TextPageView view{int(std::floor(scroll_)), context_.base_size, band_display_,
                            context_.window.devicePixelRatioF()};
    const int page_height = page_->page_size.height();
    const auto [top, rows] = text_page_band_rows(view, page_height);
    // The margin a fresh band has on each side of the window. With 2400 fresh rows and an 800 row
    // window it is 800, so a new band is due when fewer than 400 rows are left on a side.
    const double spare = (rows - std::min(rows, context_.base_size.height())) / 2.0;
    const double above = scroll_ - band_->top;
    const double below = band_->top + band_->rows - (scroll_ + context_.base_size.height());
    // An edge lying on the page's own start or end does not count: there are no more rows to draw
    // beyond it.
    return (band_->top > 0 && above < spare / 2) || (band_->top + band_->rows < page_height && below < spare / 2);
}

void TextPinContent::show_scrolled()
{
    BackgroundItem* shown = background();
    if (!shown || !band_ || band_pixmap_.isNull()) {
        // Nothing drawn yet: the first rows drawn come for this position.
        shown_top_ = scroll_;
        place_scroll_bar();
        return;
    }
    const QSize base = context_.base_size;
    const double ratio = band_pixmap_.devicePixelRatio();
    const double pixels_per_row = band_pixmap_.height() / double(std::max(1, band_->rows));
    // On the pixel grid of the drawn rows, so that a scroll moves them without resampling.
    const double offset = std::round((scroll_ - band_->top) * pixels_per_row);
    // So the row shown may differ from scroll_ by up to half a pixel: at 1.5 pixels per row, 10.5
    // rows into the band is pixel 15.75, rounded to 16, which is row 10.67.
    shown_top_ = band_->top + offset / pixels_per_row;
    // The pixmap is measured in device independent units, its pixels divided by the ratio, and
    // stretched to the base size in which page rows are counted.
    const double to_scene_x = base.width() / (band_pixmap_.width() / ratio);
    const double to_scene_y = band_->rows / (band_pixmap_.height() / ratio);
    // Qt applies the left factor first, so the shift comes after the scaling and is in page rows.
    // It is negative once the window is below the band's top.
    const QTransform placed =
        QTransform::fromScale(to_scene_x, to_scene_y) * QTransform::fromTranslate(0, band_->top - shown_top_);
    if (band_covers_view()) {
        shown->set_display_pixmap(band_pixmap_, placed);
    } else {
        // Rows not drawn yet show white, never the desktop through the window.
        QPixmap filled(band_pixmap_.width(), qRound(base.height() / to_scene_y * ratio));
        // Set before painting, so that the painter below works in the same units as the band; the
        // shift is divided by to_scene_y for that reason.
        filled.setDevicePixelRatio(ratio);
        filled.fill(Qt::white);
        {
            QPainter painter(&filled);
            painter.drawPixmap(QPointF(0, (band_->top - shown_top_) / to_scene_y), band_pixmap_);
        }
        shown->set_display_pixmap(filled, QTransform::fromScale(to_scene_x, to_scene_y));
    }
    // Both this and the scroll bar read shown_top_, so they come after it is set.
    update_view_lines();
    place_scroll_bar();
    // Asked for while the band still covers the window too, so that new rows can arrive before the
    // scroll reaches the band's edge.
    if (!band_covers_view() || band_runs_short())
        refresh_page(background_size());
}

// The text layer holds the lines in the window: made again when the window moved over the page,
// the selection kept on the lines still shown.
void TextPinContent::update_view_lines()
{
    PinOCRManager* ocr = context_.ocr;
    if (!ocr || !band_ || (layout_complete_ && std::abs(layout_top_ - shown_top_) < 1e-6))
        return;
    OcrTextLayout layout = text_view_layout(band_->lines, shown_top_, context_.base_size.height());
    layout.selections.resize(layout.blocks.size());
    if (const OcrTextLayout* before = ocr->layout()) {
        // Select All holds as long as every line of the old layer is still selected, which must be
        // checked before that layer is replaced. While it holds, lines scrolled into view come in
        // selected; once the user selects less, it ends.
        const bool whole = whole_selected_ && everything_selected();
        whole_selected_ = whole;
        if (whole)
            layout.select_all();
        else
            keep_selection(*before, layout_top_, layout, shown_top_);
    }
    layout_top_ = shown_top_;
    // Left incomplete while rows are missing, so the next band rebuilds the layer at the same top.
    layout_complete_ = band_covers_view();
    ocr->set_layout(std::move(layout));
}

// True means the page can scroll, not that it moved: at either end the input still counts as
// handled.
bool TextPinContent::scroll_to(double row)
{
    if (max_scroll() <= 0)
        return false;
    const double target = std::clamp(row, 0.0, max_scroll());
    if (target != scroll_) {
        scroll_ = target;
        show_scrolled();
    }
    return true;
}

bool TextPinContent::scroll_by(double rows)
{
    return scroll_to(scroll_ + rows);
}

double TextPinContent::line_step() const
{
    return QFontMetricsF(text_page_font()).lineSpacing();
}

bool TextPinContent::handle_plain_wheel(QWheelEvent* event)
{
    if (max_scroll() <= 0)
        return false;
    const QPoint pixels = event->pixelDelta();
    const QPoint angle = event->angleDelta();
    if (pixels.y() == 0 && angle.y() == 0)
        return false;
    // A touchpad's pixels move the page with the fingers; a wheel's notch moves it by lines.
    const double scale = std::max(context_.display_scale.height(), 1e-6);
    // Positive deltas mean up, rows count down, hence the signs. At display scale 1.5 a touchpad
    // delta of -30 moves 20 rows down; a wheel delta of -120 with 3 lines per notch moves three
    // line steps down.
    const double rows =
        pixels.y() != 0 ? -pixels.y() / scale : -angle.y() / 120.0 * QApplication::wheelScrollLines() * line_step();
    scroll_by(rows);
    return true;
}

bool TextPinContent::handle_key(QKeyEvent* event)
{
    // A thumbnail shows no page to scroll, as its wheel does not.
    if (context_.modes.thumbnail || max_scroll() <= 0 || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // One line less than the window, so the last line read stays in sight: 800 rows with 20 row
    // lines move 780. A very low window still moves by a whole line.
    const double page = std::max(line_step(), context_.base_size.height() - line_step());
    switch (event->key()) {
    case Qt::Key_Up:
        return scroll_by(-line_step());
    case Qt::Key_Down:
        return scroll_by(line_step());
    case Qt::Key_PageUp:
        return scroll_by(-page);
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        return scroll_by(page);
    case Qt::Key_Home:
        return scroll_to(0);
    case Qt::Key_End:
        return scroll_to(max_scroll());
    default:
        return false;
    }
}

// Select All on a page that scrolls takes the whole text, the lines shown highlighted.
bool TextPinContent::handle_key_before_selection(QKeyEvent* event)
{
    if (max_scroll() <= 0 || !event->matches(QKeySequence::SelectAll))
        return false;
    PinTextSelection* selection = context_.ocr ? context_.ocr->selection() : nullptr;
    if (!selection || !selection->handle_key(event))
        return false;
    // Set once the selection has taken the key. The text layer holds the lines in the window
    // alone, so this flag stands for the rest of the text when copying or dragging.
    whole_selected_ = true;
    return true;
}

bool TextPinContent::everything_selected() const
{
    const OcrTextLayout* layout = context_.ocr ? context_.ocr->layout() : nullptr;
    if (!layout || layout->blocks.empty() || layout->selections.size() != layout->blocks.size())
        return false;
    // Each line must be selected from its first character to its last; an empty line passes with
    // the range 0 to 0.
    for (size_t i = 0; i < layout->blocks.size(); ++i)
        if (layout->selections[i].first > 0 || layout->selections[i].second < layout->blocks[i].char_count())
            return false;
    return true;
}

void TextPinContent::window_resized()
{
    place_scroll_bar();
}

void TextPinContent::place_scroll_bar()
{
    const bool shown = max_scroll() > 0 && !context_.modes.thumbnail && !context_.modes.closing;
    if (!shown) {
        if (scroll_bar_)
            scroll_bar_->hide();
        return;
    }
    // Made when first needed. The callback gets the window's top as a fraction of the page height,
    // the same measure show_position is given.
    if (!scroll_bar_)
        scroll_bar_ = new TextPinScrollBar(&context_.window,
                                           [this](double start) { scroll_to(start * page_->page_size.height()); });
    // Position and length as fractions of the page: top row 1000 and an 800 row window on a 4000
    // row page give 0.25 and 0.2. The height cannot be zero here, as max_scroll() is above 0.
    scroll_bar_->show_position(shown_top_ / page_->page_size.height(),
                               context_.base_size.height() / double(page_->page_size.height()));
}

QPixmap TextPinContent::render_pixmap(double scale) const
{
    return QPixmap::fromImage(page_->render_view(shown_top_, context_.base_size, scale));
}

QImage TextPinContent::render_output(double scale, const QImage& annotations) const
{
    // The output is the whole page, not the rows in the window; a null picture is passed on to the
    // caller.
    QImage whole = render_whole_text_page(*page_->source, scale);
    if (whole.isNull())
        return whole;
    // The annotations lie over the rows the window shows, drawn there in place.
    const double fill = whole.width() / double(std::max(1, page_->page_size.width()));
    // Page rows turned into picture rows: a page 832 wide drawn 1248 wide has a fill of 1.5, so
    // row 200 lands at 300. The clamp keeps scanLine inside the picture.
    const int first = std::clamp(int(std::lround(shown_top_ * fill)), 0, whole.height() - 1);
    const int rows = std::min(annotations.height(), whole.height() - first);
    if (rows > 0) {
        // A view onto whole's own memory, not a copy: painting on it writes into whole, which must
        // outlive it. The line stride is passed on because rows may be padded.
        QImage under(whole.scanLine(first), whole.width(), rows, whole.bytesPerLine(), whole.format());
        QImage layer = annotations;
        // With ratio 1 the annotations are drawn pixel for pixel, whatever ratio they came with.
        layer.setDevicePixelRatio(1);
        QPainter(&under).drawImage(0, 0, layer);
    }
    return whole;
}

std::optional<QString> TextPinContent::picture_refusal(double scale, const QString& format,
                                                       const SaveOptions& options) const
{
    const QSize pixels = whole_text_page_pixels(page_->page_size, scale);
    // The size can change the format that gets written, so the limit and the message both use that
    // format, not the one asked for.
    const QString written = format_for_image_size(format, pixels.width(), pixels.height(), options);
    const qint64 largest = largest_image_side(written, options);
    // Worked out in 64 bits, since the height in pixels above is capped at the largest int and the
    // message should give the real one.
    const qint64 tall = std::max<qint64>(1, std::llround(page_->page_size.height() * scale));
    if (std::max<qint64>(tall, pixels.width()) <= largest)
        return std::nullopt;
    const QLocale locale;
    return velqa::tr("This page is %1 pixels tall; a %2 picture can be at most %3 pixels tall, so no picture was made.",
                     "PinWindow")
        .arg(locale.toString(tall), written, locale.toString(largest));
}

void TextPinContent::toggle_formatting()
{
    if (page_->rich_text.isEmpty())
        return;
    // While a change is pending the wish is flipped, not the mode on screen: two quick toggles on
    // a rich page ask for plain, then for rich again. One job runs at a time, and its callback
    // picks up a changed wish.
    const bool current = rich_change_pending_ ? rich_wanted_ : page_->is_rich;
    rich_change_pending_ = true;
    rich_wanted_ = !current;
    if (!relayout_running_)
        relay_out();
}

void TextPinContent::relay_out()
{
    relayout_running_ = true;
    const bool mode = rich_wanted_;
    start_text_content_job(
        page_->plain_text, page_->rich_text, mode, this, [this, mode](std::unique_ptr<PinTextContent> content) {
            relayout_running_ = false;
            if (context_.modes.closing)
                return;
            // The wish changed while the job ran, so its page is dropped and the other mode is
            // laid out.
            if (mode != rich_wanted_) {
                relay_out();
                return;
            }
            rich_change_pending_ = false;
            // A window over a page's top stays as tall over the new page; a whole page shows whole.
            const bool scrolled = max_scroll() > 0;
            const QSize page = content->page_size;
            QSize view = page;
            if (scrolled)
                view.setHeight(std::min(page.height(), context_.base_size.height()));
            else if (const QScreen* screen = context_.window.screen())
                view = text_pin_view_size(page, screen->geometry(),
                                          context_.setting(QStringLiteral("pin_auto_shrink")).toBool());
            // Taken from the new content before it becomes page_. The picture is then let go of,
            // as later rows come from render_view.
            const QImage first = text_pin_first_image(std::move(content->page_image), view);
            content->page_image = QImage();
            page_ = std::move(content);
            // Refuses bands still being drawn from the former page. The band held goes as well:
            // its rows and lines belong to the old layout.
            ++generation_;
            band_.reset();
            band_pixmap_ = QPixmap();
            whole_selected_ = false;
            // The new page shows from its top, as its first picture does: an offset into the old
            // layout names other rows in this one.
            scroll_ = 0;
            shown_top_ = 0;
            frame_.replace_base_image(first);
            show_page_lines();
            place_scroll_bar();
        });
}

// Select All on a page that scrolls selected the whole text, of which the text layer holds only
// the lines shown.
bool TextPinContent::copy_selected_text()
{
    // False leaves the caller to copy an ordinary selection. The flag is dropped then, so
    // selecting all the shown lines by hand later does not count as Select All.
    if (!whole_selected_ || !everything_selected()) {
        whole_selected_ = false;
        return false;
    }
    copy_text_to_clipboard(context_, page_->plain_text, page_->is_rich ? page_->html() : QString());
    return true;
}

// The whole text after Select All comes first, then a selection in the text layer, then the page,
// so something is put up for copying even with nothing selected.
bool TextPinContent::copy()
{
    if (copy_selected_text())
        return true;
    if (context_.ocr && context_.ocr->copy_selection())
        return true;
    copy_text_to_clipboard(context_, page_->plain_text, page_->is_rich ? page_->html() : QString());
    return true;
}

bool TextPinContent::copy_own_text()
{
    copy_plain_text();
    return true;
}

void TextPinContent::copy_plain_text()
{
    if (!context_.modes.closing)
        copy_text_to_clipboard(context_, page_->plain_text, QString());
}

void TextPinContent::describe(PinMenuState& state) const
{
    state.text_pin = true;
    state.has_rich_text = !page_->rich_text.isEmpty();
    // The mode of the page on screen; a change still being laid out shows once its page is in
    // place.
    state.keep_formatting = page_->is_rich;
}

// Selected recognised text under the press goes alone; else the page's text, with its HTML when it
// shows formatting.
QRectF TextPinContent::fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base)
{
    // The returned rectangle is that of the selection; dragging the page itself returns an empty
    // one.
    if (const std::optional<QRectF> selected = add_drag_selected_text(content, context_.ocr, press_global, file_base)) {
        // The whole text Select All took, not only its lines shown.
        if (whole_selected_ && everything_selected())
            set_drag_text(content, page_->plain_text, file_base + QStringLiteral(".txt"));
        return *selected;
    }
    set_drag_text(content, page_->plain_text, file_base + QStringLiteral(".txt"));
    if (!page_->is_rich)
        return {};
    // Asked for inside the drop, on the thread that asks: the pin may be gone by then.
    QPointer<TextPinContent> self(this);
    // Deferred, so the HTML is made on the first request and not at all if the drop target never
    // asks. If the pin is gone by then, the result is an empty string.
    content.html = std::async(std::launch::deferred, [self] {
                       const PinTextContent* shown = self ? self->text() : nullptr;
                       return shown ? shown->html() : QString();
                   }).share();
    return {};
}

} // namespace velqa
