/*
 * Runs a scan from the image to either the clipboard or a result window. scan_barcodes reads the
 * codes on a second thread while the GUI thread builds a window without codes, and show_codes then
 * fills its image view, summary and card list. Cards and outlines are tied together by a code's
 * position in the result vector: hovering either side ends in set_active_index, which marks both.
 * PendingResultWindow serves a caller on another thread, whose window is built and dropped by
 * events queued to the GUI thread.
 */
#include "recognition/barcode_result_window.h"

#include "core/logger.h"
#include "recognition/code_card.h"
#include "recognition/code_image_view.h"
#include "save/image_delivery.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_title_bar.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/toast.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <future>
#include <memory>
#include <stdexcept>

namespace velqa {

namespace {

// The cards look their texts up under this same context (tr_card in code_card.cpp), so a rename
// has to reach both.
const char* const kContext = "BarcodeResultWindow";
const char* const kCopySinglePath = "app/barcode_copy_single";
constexpr int kCardScrollMargin = 50;

QString tr_window(const char* text)
{
    return tr(text, kContext);
}

// The value goes in literally and is not searched again, so a scanned text that itself holds a
// placeholder survives: "Copied: %1" with "50%1" gives "Copied: 50%1".
QString fill_placeholder(QString text, const QString& value)
{
    return text.replace(QLatin1String("%1"), value);
}

} // namespace

// Delegates first, so the view, summary and scroll area exist before show_codes touches them.
BarcodeResultWindow::BarcodeResultWindow(const QImage& image, const std::vector<BarcodeResult>& codes, QWidget* parent)
    : BarcodeResultWindow(image, parent)
{
    show_codes(codes);
}

BarcodeResultWindow::BarcodeResultWindow(const QImage& image, QWidget* parent) : FrostedFramelessDialog(parent)
{
    scale_dialog_font(this);
    // The window frees itself on close, so it belongs on the heap without another owner;
    // warm_up_barcode_result_window switches this off for its stack object.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* bar = new FluentTitleBar(this);
    apply_dialog_scale(bar);
    bar->apply_scale();
    setTitleBar(bar);
    setWindowTitle(tr_window("Scan result"));

    image_view_ = new CodeImageView(image, {}, this);
    // Only hovering the image scrolls the list; a card's own signal goes straight to
    // set_active_index, so the list does not move under the pointer. The range check lets -1
    // through to clear the marks and also covers the time before show_codes, when there are no
    // cards.
    connect(image_view_, &CodeImageView::hovered, this, [this](int index) {
        set_active_index(index);
        if (index >= 0 && index < int(cards_.size()))
            scroll_->ensureWidgetVisible(cards_[std::size_t(index)], kCardScrollMargin, kCardScrollMargin);
    });

    summary_ = new BodyLabel(QString(), this);
    apply_dialog_scale(summary_);
    summary_->setWordWrap(true);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Puts summary_ and scroll_ into its layout, so both have to be made before this call.
    side_panel_ = build_side_panel();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(dialog_px(12), bar->height() + dialog_px(4), dialog_px(12), dialog_px(12));
    layout->setSpacing(dialog_px(12));
    layout->addWidget(image_view_, 1);
    layout->addWidget(side_panel_, 0);

    apply_theme();
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, [this] { apply_theme(); });
    // Comes last because it reads the layout's margins and spacing and the panel's width.
    fit_to_screen(image);
}

void BarcodeResultWindow::show_codes(const std::vector<BarcodeResult>& codes)
{
    // The vector's order is the numbering: the outline at position i and the card at position i
    // both carry i + 1. cards_ is only appended to and setWidget deletes a previous list, which is
    // why one window takes its codes once.
    image_view_->set_codes(codes);
    summary_->setText(codes.empty() ? tr_window("No QR code or barcode found")
                                    : fill_placeholder(tr_window("Found %1 code(s)"), QString::number(codes.size())));
    scroll_->setWidget(build_card_list(codes));
    // Needed again after setWidget, which switches the list's background fill on; the
    // constructor's call found no list to clear.
    apply_theme();
}

BarcodeResultWindow::~BarcodeResultWindow() = default;

QWidget* BarcodeResultWindow::build_card_list(const std::vector<BarcodeResult>& codes)
{
    // Made without a parent: setWidget hands the list to the scroll area. The list owns the cards,
    // and cards_ merely points at them.
    auto* list = new QWidget;
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(8));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto* card = new CodeCard(int(i), codes[i], list);
        connect(card, &CodeCard::hovered, this, &BarcodeResultWindow::set_active_index);
        layout->addWidget(card);
        cards_.push_back(card);
    }
    if (codes.empty()) {
        auto* hint = new CaptionLabel(tr_window("Make sure the whole code is inside the selection."), list);
        apply_dialog_scale(hint);
        layout->addWidget(hint);
    }
    // Takes up the spare height, so a few cards stay at the top instead of spreading out.
    layout->addStretch(1);
    return list;
}

QWidget* BarcodeResultWindow::build_side_panel()
{
    auto* panel = new QWidget(this);
    panel->setFixedWidth(dialog_px(300));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(dialog_px(8));

    ToolSettingsManager* settings = ToolSettingsManager::instance();
    copy_single_ = new CheckBox(tr_window("Copy directly if only one code"), panel);
    apply_dialog_scale(copy_single_);
    // Set before toggled is connected, so showing the stored value does not write it back.
    copy_single_->setChecked(settings->barcode_copy_single());
    // Only the next scan reads it: this window stays as it is.
    connect(copy_single_, &QCheckBox::toggled, this,
            [settings](bool on) { settings->store_value(QLatin1String(kCopySinglePath), on); });

    layout->addWidget(summary_, 0);
    layout->addWidget(scroll_, 1);
    layout->addWidget(copy_single_, 0);
    return panel;
}

// An index of -1 matches no card and so clears every mark. Setting the view's index emits no
// signal, so a hover that came from the view does not loop back.
void BarcodeResultWindow::set_active_index(int index)
{
    image_view_->set_hovered_index(index);
    for (CodeCard* card : cards_) {
        const bool active = card->index() == index;
        // Polishing is costly, so only cards whose state changes go through it: moving the mark
        // from card 0 to card 2 touches those two.
        if (card->property("active").toBool() == active)
            continue;
        card->setProperty("active", active);
        // A style sheet's property selector is evaluated when the widget is polished; without this
        // pair the border would keep its old state.
        card->style()->unpolish(card);
        card->style()->polish(card);
    }
}

void BarcodeResultWindow::apply_theme()
{
    // The area and its list stay see-through without a style sheet over them: one there would
    // make every card's widgets take the style sheet path and be polished again, the slowest
    // part of building the window. Only the scroll bars carry the kit's sheet.
    scroll_->viewport()->setAutoFillBackground(false);
    // There is no list until show_codes has run.
    if (QWidget* list = scroll_->widget())
        list->setAutoFillBackground(false);
    scroll_->verticalScrollBar()->setStyleSheet(scroll_bar_style_sheet());
    scroll_->horizontalScrollBar()->setStyleSheet(scroll_bar_style_sheet());
}

void BarcodeResultWindow::fit_to_screen(const QImage& image)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // The pointer can lie on no screen; the primary one then stands in, and with no screen at all
    // the window keeps its size and place.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins m = layout()->contentsMargins();
    const int preferred_width = m.left() + m.right() + layout()->spacing() + image.width() + side_panel_->width();
    const int preferred_height = m.top() + m.bottom() + image.height();
    // The minimum is applied last and so wins over the 80 % limit. With dialog_px leaving sizes
    // unscaled, an image 200 wide prefers 24 + 12 + 200 + 300 = 536 and gets 640; one 3000 wide on
    // a 1920 screen prefers 3336 and gets 1536.
    const int w = std::max(dialog_px(640), std::min(preferred_width, int(available.width() * 0.8)));
    const int h = std::max(dialog_px(420), std::min(preferred_height, int(available.height() * 0.8)));
    resize(w, h);
    QRect frame(QPoint(0, 0), QSize(w, h));
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

namespace {

// The single code's text to the clipboard behind a toast. The copy's first reader asks at once,
// while the editor that just closed is still being repainted away: the toast comes after its
// answer.
void copy_single_code(const BarcodeResult& code)
{
    QGuiApplication::clipboard()->setText(code.text, QClipboard::Clipboard);
    keep_serving_clipboard();
    show_toast_soon(fill_placeholder(tr_window("Copied: %1"), code.text));
}

QWidget* show_result_window(BarcodeResultWindow* window)
{
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace

QWidget* present_barcode_results(const QImage& image, const std::vector<BarcodeResult>& codes, bool copy_single)
{
    // Exactly one code: an empty scan still opens the window, which then shows the hint, and two
    // or more leave the choice to the user.
    if (copy_single && codes.size() == 1) {
        copy_single_code(codes.front());
        return nullptr;
    }
    return show_result_window(new BarcodeResultWindow(image, codes));
}

// Shared by the PendingResultWindow and its queued events, so it outlives whichever of them ends
// first. The QPointer turns null if the window is deleted elsewhere.
struct PendingResultWindow::Slot {
    QPointer<BarcodeResultWindow> window;
    bool done = false; // presented or let go: nothing more is built
};

PendingResultWindow::PendingResultWindow(const QImage& image) : image_(image), slot_(std::make_shared<Slot>())
{
    // Widgets may be made only on the GUI thread, so the building is queued there. The lambda
    // holds its own image and slot and never touches this object, which may be gone by then.
    QMetaObject::invokeMethod(
        qApp,
        [slot = slot_, image] {
            // present can run before this event does; a window built after it would never be
            // shown.
            if (!slot->done)
                slot->window = new BarcodeResultWindow(image);
        },
        Qt::QueuedConnection);
}

PendingResultWindow::~PendingResultWindow()
{
    // Without an application object there is no event loop left to post to.
    if (!QCoreApplication::instance())
        return;
    // Queued because the last holder may let go on any thread, while the slot and the window
    // belong to the GUI thread. After present the pointer is null and the delete does nothing.
    QMetaObject::invokeMethod(
        qApp,
        [slot = slot_] {
            slot->done = true;
            delete slot->window.data();
        },
        Qt::QueuedConnection);
}

QWidget* PendingResultWindow::present(const std::vector<BarcodeResult>& codes)
{
    // Set first, so a building still in the queue finds the slot done and makes no second window.
    slot_->done = true;
    BarcodeResultWindow* window = slot_->window ? slot_->window.data() : new BarcodeResultWindow(image_);
    // Gives the window up without deleting it: from here closing it frees it, and the destructor's
    // event leaves it alone.
    slot_->window.clear();
    window->show_codes(codes);
    return show_result_window(window);
}

void warm_up_barcode_result_window()
{
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // A link among the codes: its card carries the second kind of button.
    const std::vector<BarcodeResult> codes = {
        {QStringLiteral("https://example.org/"), QStringLiteral("QRCode"), QPolygonF(QRectF(20, 20, 80, 80))},
        {QStringLiteral("0123456789"), QStringLiteral("Code128"), QPolygonF(QRectF(140, 40, 160, 50))},
    };
    BarcodeResultWindow window(picture, codes);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::transparent);
    // Render lays out a window that was never shown and paints it with its children, so nothing
    // appears on screen.
    window.render(&frame);
}

QWidget* scan_barcodes(const QImage& image, bool copy_single, const std::function<void()>& before_showing)
{
    QElapsedTimer timer;
    timer.start();
    // The reader takes tens of milliseconds over a few codes and the window about as long to
    // build: side by side, the window is ready about when its codes are. A scan that may end at
    // the clipboard gets the window only once its codes are known to need one.
    std::future<std::vector<BarcodeResult>> reading =
        std::async(std::launch::async, [image] { return decode_barcodes(image); });
    // Runs on the calling thread while the worker reads its own copy of the image.
    if (before_showing)
        before_showing();
    // Owned here until it is shown, so the early return for a refused image deletes the unseen
    // window.
    std::unique_ptr<BarcodeResultWindow> window;
    if (!copy_single)
        window = std::make_unique<BarcodeResultWindow>(image);
    std::vector<BarcodeResult> codes;
    try {
        // Waits for the worker and rethrows here what decode_barcodes threw there.
        codes = reading.get();
    } catch (const std::invalid_argument& e) {
        // The toolbar hands in whatever the selection holds; a refused image must not end the
        // process, and the user learns why nothing was read.
        log_warning(LogMessage("扫码失败: {error}", {{"error", QString::fromUtf8(e.what())}}), "Barcode");
        StandardDialog::showNonModal(nullptr, tr_window("Scan result"), QString::fromUtf8(e.what()), true);
        return nullptr;
    }
    // The logged time runs from the start to the end of this wait, so it includes before_showing
    // and the window's building where those outlast the reading.
    log_info(LogMessage("扫码完成: 识别到 {count} 个码, 耗时 {elapsed_ms:.0f} ms",
                        {{"count", int(codes.size())}, {"elapsed_ms", double(timer.nsecsElapsed()) / 1e6}}),
             "Barcode");
    // No window means copy_single was set; the number of codes now decides between clipboard and
    // window.
    if (!window)
        return present_barcode_results(image, codes, copy_single);
    window->show_codes(codes);
    // Ownership passes from the pointer to the window itself, which is deleted on close.
    return show_result_window(window.release());
}

} // namespace velqa
