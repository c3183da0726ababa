/*
 * Shows a laid-out text page as a pin and lets it be selected, copied and dragged like recognised
 * text. The page's lines go to the recognition as its layout, while its image is rendered on
 * request for the base size and by a job for the size on screen. Switching the formatting lays the
 * text out again in another job and swaps the whole page. Each swap raises generation_, so page
 * images rendered from an earlier page are thrown away when they arrive.
 */
#include "pin/text_pin_content.h"

#include "canvas/items/background_item.h"
#include "pin/pin_context.h"
#include "pin/pin_context_menu.h"
#include "pin/pin_drag_out.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_output.h"
#include "pin/pin_parts.h"
#include "pin/pin_text_content.h"
#include "pin/text_pin_jobs.h"

#include <QPointer>
#include <QTransform>

namespace velqa {

namespace {

const PinCommand TEXT_PIN_ROWS[] = {
    {.id = "copy_page_text",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy text"),
     .key = SettingKeyId::inapp_copy_pin,
     .menu = PIN_MENU,
     .menu_place = 10,
     .shown = pin_shown::text_pin,
     .run = run_on<&PinParts::output, &PinOutput::copy_content>},
    {.id = "copy_plain_text",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy plain text"),
     .menu = PIN_MENU,
     .menu_place = 20,
     .shown = pin_shown::text_pin,
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->text_page()->copy_plain_text(); }>},
    {.id = "copy_page_image",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Copy image"),
     .menu = PIN_MENU,
     .menu_place = 30,
     .shown = pin_shown::text_pin,
     .run = run_on<&PinParts::output, &PinOutput::copy_image>},
    {.id = "keep_formatting",
     .label = VELQA_COMMAND_TEXT("PinWindow", "Keep text formatting"),
     .menu = PIN_MENU,
     .menu_place = 320,
     .shown = [](const PinMenuState& s) { return !s.thumbnail && s.has_rich_text; },
     .checked = [](const PinMenuState& s) { return s.keep_formatting; },
     .run = taken<[](PinParts& p, const PinCommandCall&) { p.context.content->text_page()->toggle_formatting(); }>},
};

} // namespace

std::span<const PinCommand> TextPinContent::commands()
{
    return TEXT_PIN_ROWS;
}

// The page must not be null: show_page_lines reads it at once.
TextPinContent::TextPinContent(const PinContext& context, std::unique_ptr<PinTextContent> page)
    : PinContent(context), page_(std::move(page))
{
    ++generation_;
    show_page_lines();
}

TextPinContent::~TextPinContent()
{
    // The background asks this content for its page while it is drawn.
    if (BackgroundItem* shown = background())
        shown->set_image_provider({});
}

// The page's lines are the pin's text layer: selectable and copied like recognised text; the
// full-size page is drawn when a painter asks for it.
void TextPinContent::show_page_lines()
{
    // The layout belongs to one page, so this has to run again after each swap, or selection would
    // follow the lines of the old page.
    if (PinOCRManager* ocr = context_.ocr)
        ocr->set_layout(page_->text_layout);
    // The closure reads page_ when it is called, so it draws whichever page is current. It holds a
    // bare this, which is why the destructor clears it.
    if (BackgroundItem* shown = background())
        shown->set_image_provider([this] { return page_->render_page(context_.base_size, 1.0); });
}

void TextPinContent::refresh_background()
{
    const std::optional<QSize> target = shown_image_size();
    // Nothing is rendered when there is no size to show or the background already shows it.
    if (target && !shows_size(*target))
        refresh_page(*target);
}

void TextPinContent::refresh_page(QSize target)
{
    const quint64 generation = generation_;
    start_text_page_job(*page_, target, context_.window.devicePixelRatioF(), this,
                        [this, generation, target](QImage page) {
                            // The image is used only if it still fits: same page, same size on
                            // screen, pin not closing. A render for 800 by 600 that ends after the
                            // pin was zoomed to 1000 by 750 is dropped.
                            if (context_.modes.closing || generation != generation_ || target != background_size())
                                return;
                            BackgroundItem* shown = background();
                            if (!shown)
                                return;
                            const QSize base = context_.base_size;
                            // The transform brings the pixmap back to base coordinates: with a
                            // base of 400 by 300 and a target of 800 by 600 it scales by 0.5, so
                            // the item keeps its size in the scene while carrying more pixels.
                            shown->set_display_pixmap(QPixmap::fromImage(page),
                                                      QTransform::fromScale(base.width() / double(target.width()),
                                                                            base.height() / double(target.height())));
                        });
}

QPixmap TextPinContent::render_pixmap(double scale) const
{
    return QPixmap::fromImage(page_->render_page(context_.base_size, scale));
}

void TextPinContent::toggle_formatting()
{
    if (page_->rich_text.isEmpty())
        return;
    // While a change is pending, the wish counts and not the page on screen. Two quick toggles on
    // a plain page set the wish to rich and then back to plain; reading is_rich both times would
    // give rich twice.
    const bool current = rich_change_pending_ ? rich_wanted_ : page_->is_rich;
    rich_change_pending_ = true;
    rich_wanted_ = !current;
    // One layout job runs at a time; a running one compares its mode with the latest wish when it
    // ends.
    if (!relayout_running_)
        relay_out();
}

void TextPinContent::relay_out()
{
    relayout_running_ = true;
    const bool mode = rich_wanted_;
    start_text_content_job(
        page_->plain_text, page_->rich_text, mode, this,
        [this, mode](std::unique_ptr<PinTextContent> content) {
            relayout_running_ = false;
            if (context_.modes.closing)
                return;
            // The wish changed during the job, so this result is dropped and the text laid out
            // again. After three quick toggles the wish equals the first job's mode again, and its
            // result is kept.
            if (mode != rich_wanted_) {
                relay_out();
                return;
            }
            rich_change_pending_ = false;
            // The image is taken out and the pixmap cleared before the content becomes the page,
            // so the page does not keep them; later drawing goes through render_page.
            const QImage page = std::move(content->page_image);
            content->page_pixmap = QPixmap();
            page_ = std::move(content);
            // Raised after the swap and before the base image is replaced, so that a refresh set
            // off by the replacement carries the new number and the new page.
            ++generation_;
            context_.frame.replace_base_image(page);
            show_page_lines();
        },
        true);
}

bool TextPinContent::copy()
{
    // Selected lines win over the whole page. The HTML goes along only while the page shows its
    // formatting.
    if (context_.ocr && context_.ocr->copy_selection())
        return true;
    copy_text_to_clipboard(context_, page_->plain_text, page_->is_rich ? page_->html() : QString());
    return true;
}

bool TextPinContent::copy_own_text()
{
    copy_plain_text();
    // True even when a closing pin copied nothing: it tells copy_all_text that this content has
    // its own text and needs no recognition.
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
    // Taken from the page on screen, so the check mark changes when the new layout arrives and not
    // at the click.
    state.keep_formatting = page_->is_rich;
}

// Selected recognised text under the press goes alone; else the page's text, with its HTML when it
// shows formatting.
QRectF TextPinContent::fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base)
{
    if (const std::optional<QRectF> selected = add_drag_selected_text(content, context_.ocr, press_global, file_base))
        return *selected;
    set_drag_text(content, page_->plain_text, file_base + QStringLiteral(".txt"));
    // The empty rectangle tells the caller that the whole text is dragged and no selected part.
    if (!page_->is_rich)
        return {};
    // Asked for inside the drop, on the thread that asks: the pin may be gone by then.
    QPointer<TextPinContent> self(this);
    // A deferred future runs html() at the first request for its result, and not at all if nobody
    // asks. share() lets copies of the drag content read the same result, which is an empty string
    // once this content is gone.
    content.html = std::async(std::launch::deferred, [self] {
                       const PinTextContent* shown = self ? self->text() : nullptr;
                       return shown ? shown->html() : QString();
                   }).share();
    return {};
}

} // namespace velqa
