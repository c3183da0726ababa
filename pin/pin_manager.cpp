/*
 * Creates the pins, keeps track of them and runs what applies to all of them: hiding, closing,
 * centring, thumbnails and saving. Still, animated and text pins all go through create_pin, which
 * registers the window and watches its close; the special kinds then swap in their own content.
 * Before opening a file, the manager looks for a pin that already shows it and points that one out
 * instead. The list holds guarded pointers, so loops run over the snapshot from live_pins.
 */
#include "pin/pin_manager.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "pin/content/animation_pin_content.h"
#include "pin/content/animation_probe.h"
#include "pin/content/animation_source.h"
#include "pin/content/pin_animation.h"
#include "pin/content/pin_first_copy.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_content.h"
#include "pin/content/text_pin_placement.h"
#include "pin/modal_dialogs_above.h"
#include "pin/output/pin_save_all.h"
#include "pin/pin_stacking.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_window.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "save/image_format.h"
#include "save/image_writing.h"
#include "settings/tool_settings_manager.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velqa {

namespace {

const char* const MANAGER_LOG_TAG = "PinManager";
constexpr int TRIM_DELAY_MS = 1500;

PinManager* manager_instance = nullptr;

// Same pixels, whatever the two formats.
bool same_pixels(const QImage& candidate, const QImage& image)
{
    if (candidate.size() != image.size())
        return false;
    if (candidate.format() == image.format())
        return candidate == image;
    // QImage's comparison needs equal formats, so the image is brought to the candidate's. The
    // conversion makes a full copy and is therefore left until sizes and formats have been
    // compared.
    return candidate == image.convertToFormat(candidate.format());
}

// Runs a call once, when its window is first exposed, and goes.
class ExposeWatcher : public QObject {
  public:
    // The window is the parent, so a window destroyed before it is exposed takes the watcher with
    // it and the call never runs.
    ExposeWatcher(QWindow* window, std::function<void()> call)
        : QObject(window), window_(window), call_(std::move(call))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && call_) {
            // The call is moved out and the member cleared before it runs, so a further expose
            // event during the call cannot start it again, and the call stays alive even if it
            // destroys the window and this watcher.
            auto call = std::move(call_);
            call_ = nullptr;
            // Deferred, since the object is still inside its own event filter.
            deleteLater();
            call();
        }
        return false;
    }

  private:
    QWindow* window_;
    std::function<void()> call_;
};

// A window resized before the window manager has mapped it can be put back to its first size, so
// a size for a new window waits until it is shown.
void when_exposed(QWidget* widget, std::function<void()> call)
{
    QWindow* window = widget->windowHandle();
    // Without a native window there is nothing to wait for, so the call runs at once, as it does
    // for a window already exposed.
    if (!window || window->isExposed()) {
        call();
        return;
    }
    new ExposeWatcher(window, std::move(call));
}

} // namespace

QPoint centred_on_pointer_screen(QSize size)
{
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect avail = screen->availableGeometry();
    // The floor at 0 keeps the top left corner of an oversized pin on the screen: 3000 wide on
    // 1920 starts at the screen's left edge instead of 540 before it.
    return {avail.left() + std::max(0, (avail.width() - size.width()) / 2),
            avail.top() + std::max(0, (avail.height() - size.height()) / 2)};
}

QString pin_save_file_name(const QString& prefix, int number)
{
    // Padded to three digits but not cut: 7 gives prefix_007.png and 1234 gives prefix_1234.png.
    return QStringLiteral("%1_%2.png").arg(prefix).arg(number, 3, 10, QLatin1Char('0'));
}

PinManager::PinManager()
{
    new ModalDialogsAbove(this);
    log_info("钉图管理器已初始化", MANAGER_LOG_TAG);
}

PinManager* PinManager::instance()
{
    if (!manager_instance)
        manager_instance = new PinManager;
    return manager_instance;
}

// Skips entries whose window is already destroyed. The result is a copy, so a pin that closes
// during a caller's loop changes pins_ but not the list being walked.
QList<PinWindow*> PinManager::live_pins() const
{
    QList<PinWindow*> live;
    for (const QPointer<PinWindow>& pin : pins_)
        if (pin)
            live.append(pin.data());
    return live;
}

PinWindow* PinManager::create_pin(const QImage& image, QPoint position, ToolSettingsManager* settings,
                                  const QList<QGraphicsItem*>& items, std::optional<QPoint> items_origin,
                                  std::optional<int> next_number)
{
    // A new pin is visible, so the hidden state has to end first; otherwise the flag would say
    // hidden with a pin on the screen.
    if (all_hidden_)
        set_all_hidden(false);
    auto* pin = new PinWindow(image, position, settings, items, items_origin, next_number);
    connect(pin, &PinWindow::closed, this, [this, pin] { on_pin_closed(pin); });
    pins_.append(pin);
    // The editor still in front stays visible until its session ends.
    if (capture_window_)
        keep_pin_below(pin, capture_window_);
    else
        pin->activateWindow();
    emit pin_created(pin);
    log_debug({"钉图已创建 (共 {count} 个)", {{"count", pins_.size()}}}, MANAGER_LOG_TAG);
    return pin;
}

PinWindow* PinManager::create_image_pin(const QImage& image, const QImage& first_copy, QPoint position,
                                        ToolSettingsManager* settings)
{
    PinWindow* pin = create_pin(image, position, settings);
    // Before the window's first paint, which comes with its first expose.
    if (!first_copy.isNull())
        pin->context().content->show_first_copy(first_copy);
    return pin;
}

PinWindow* PinManager::create_animation_pin(AnimationSource source, QPoint position, ToolSettingsManager* settings)
{
    // Taken before the source is moved into the content below. The pin starts as a still of the
    // first frame and stays one when the source is not animated.
    const QImage first = source.first_frame;
    PinWindow* pin = create_pin(first, position, settings);
    if (source.animated) {
        const QPixmap shown = pin->context().content->pixmap();
        pin->set_content([&](const PinContext& context, PinContentFrame& frame) {
            return std::make_unique<AnimationPinContent>(context, frame, std::move(source), shown);
        });
    }
    return pin;
}

PinWindow* PinManager::find_animation_pin(const QString& path) const
{
    if (path.isEmpty() || !point_out_repeats())
        return nullptr;
    const QFileInfo wanted(path);
    // QFileInfo compares the files and not the path texts, so another spelling of the same path
    // still matches. A pin that is closing is passed over, as pointing it out would show something
    // about to vanish.
    for (PinWindow* pin : live_pins())
        if (!pin->context().modes.closing && pin->context().content->animation() &&
            QFileInfo(pin->context().content->animation()->source().path) == wanted)
            return pin;
    return nullptr;
}

// Returns a new pin, an existing one that already shows the content, or null when the file cannot
// be read as an image. An animated file is matched by path before anything is read; a still image
// is matched by its pixels and so has to be decoded first.
PinWindow* PinManager::create_file_image_pin(const QString& path, ToolSettingsManager* settings)
{
    if (PinWindow* existing = find_animation_pin(path)) {
        point_out_pin(existing);
        return existing;
    }
    // Read once, and only from a regular file: a FIFO or device named by a start never holds the
    // GUI thread, and is refused as an unreadable image.
    const std::optional<QByteArray> bytes = read_file_to_pin(path);
    AnimationSource animation = bytes ? load_animation_source(path, *bytes) : AnimationSource{};
    if (animation.animated) {
        const QPoint position = centred_on_pointer_screen(animation.first_frame.size());
        return create_animation_pin(std::move(animation), position, settings);
    }
    QImage image;
    if (bytes && !is_refused_image(*bytes)) {
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        // The suffix is only a hint for the decoder, and the bytes are the ones already read, so
        // the file is not opened a second time.
        QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
        // Applies the orientation stored in the file, so the pin's size and the pixel comparison
        // below both work on the upright image.
        reader.setAutoTransform(true);
        // The detected format is checked before read, so a refused one is never decoded; the image
        // then stays null and ends in the error below.
        if (!is_refused_image_format(reader.format()))
            image = reader.read();
    }
    if (image.isNull()) {
        log_error({"无法读取图片: {path}", {{"path", QDir::toNativeSeparators(path)}}}, MANAGER_LOG_TAG);
        return nullptr;
    }
    if (PinWindow* existing = find_image_pin(image)) {
        point_out_pin(existing);
        return existing;
    }
    return create_pin(image, centred_on_pointer_screen(image.size()), settings);
}

PinWindow* PinManager::create_text_pin(std::unique_ptr<PinTextContent> content, QPoint position,
                                       ToolSettingsManager* settings)
{
    if (!content)
        return nullptr;
    // The window is made over the part of the page it shows first: all of a page that reads
    // fitted to the screen, else the page's top, which the window then scrolls.
    const PinFirstView view = pin_first_view(position, settings);
    // The pin is made at the size it will show, which can be smaller than the page; only then is
    // the position worked out anew.
    const QSize shown = text_pin_view_size(content->page_size, view.screen, view.auto_shrink);
    if (shown != content->page_size && view.screen)
        position = text_pin_view_position(position, shown, *view.screen);
    const QImage page = text_pin_first_image(std::move(content->page_image), shown);
    // Lets go of the full page image before the window is made, leaving only the part shown first.
    content->page_image = QImage();
    PinWindow* pin = create_pin(page, position, settings);
    // A text pin renders its page for the size it shows; it keeps no full-size pixmap.
    pin->set_content([&](const PinContext& context, PinContentFrame& frame) {
        return std::make_unique<TextPinContent>(context, frame, std::move(content));
    });
    pin->refresh_background_for_scale();
    return pin;
}

bool PinManager::point_out_text_pin(const QString& text)
{
    return point_out_pin(find_text_pin(text));
}

// Opens a text pin and restores a zoom. A pin that did not open at 100 %, for instance one fitted
// to the screen, keeps its own zoom, and a requested zoom within 1e-6 of 1 changes nothing.
void PinManager::open_text_pin(std::unique_ptr<PinTextContent> content, QPoint position, double zoom,
                               ToolSettingsManager* settings)
{
    PinWindow* pin = create_text_pin(std::move(content), position, settings);
    if (!pin || pin->zoom_scale() != 1.0 || std::abs(zoom - 1.0) <= 1e-6)
        return;
    // The call may run much later, when the pin could be destroyed or closing; the guarded pointer
    // and the check inside cover both.
    QPointer<PinWindow> shown(pin);
    when_exposed(pin, [shown, zoom] {
        if (shown && !shown->context().modes.closing)
            shown->zoom_to(zoom, 0.0, 0.0);
    });
}

// Matches the whole plain text exactly, so a difference in case or spacing counts as other text.
PinWindow* PinManager::find_text_pin(const QString& plain_text) const
{
    if (!point_out_repeats())
        return nullptr;
    for (PinWindow* pin : live_pins())
        if (!pin->context().modes.closing && pin->context().content->text() &&
            pin->context().content->text()->plain_text == plain_text)
            return pin;
    return nullptr;
}

// On by default, also without settings. When it is off, the find methods return null and each
// request opens a pin of its own.
bool PinManager::point_out_repeats() const
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    return !settings || settings->value(QStringLiteral("pin_point_out_repeats"), true).toBool();
}

PinWindow* PinManager::find_image_pin(const QImage& image) const
{
    if (image.isNull() || !point_out_repeats())
        return nullptr;
    for (PinWindow* pin : live_pins()) {
        // The cheap tests come first, so that pixels are compared only for pins of equal size.
        // Animations and file cards are left out.
        if (pin->context().modes.closing || pin->context().content->animation() ||
            pin->context().content->file_card() || pin->context().content->pixmap_size() != image.size())
            continue;
        if (same_pixels(pin->context().content->compared_image(), image))
            return pin;
    }
    return nullptr;
}

// Null means no repeat was found and gives false, so a find result can be passed straight in.
bool PinManager::point_out_pin(PinWindow* pin)
{
    if (!pin)
        return false;
    // Raising a hidden window would not show it, so all pins come back first.
    if (all_hidden_)
        set_all_hidden(false);
    pin->raise();
    pin->activateWindow();
    pin->point_out();
    log_debug("内容已在钉图中，提示已有钉图", MANAGER_LOG_TAG);
    return true;
}

void PinManager::on_pin_closed(PinWindow* pin)
{
    const qsizetype before = pins_.size();
    // Removes this pin and, in the same pass, entries whose window is gone.
    pins_.removeIf([pin](const QPointer<PinWindow>& entry) { return entry.data() == pin || !entry; });
    // Nothing was removed when end_every_pin had already emptied the list; the close is then not
    // announced here, and close_all reports the end itself.
    if (pins_.size() == before)
        return;
    emit pin_closed(pin);
    schedule_working_set_trim(TRIM_DELAY_MS);
    log_debug({"钉图已关闭 (剩余 {count} 个)", {{"count", pins_.size()}}}, MANAGER_LOG_TAG);
    if (!pins_.isEmpty())
        return;
    // Without this reset, the next set_all_hidden(true) would return early because the flag
    // already says hidden.
    all_hidden_ = false;
    hidden_order_.clear();
    emit all_pins_closed();
    log_debug("所有钉图已关闭", MANAGER_LOG_TAG);
}

int PinManager::end_every_pin(void (PinWindow::*end)())
{
    // One pass: the list is emptied before the first pin ends, so that no pin finds itself in it
    // when it reports its close. Each report would otherwise announce one more closed pin, and
    // every announcement rebuilds what shows the pin count (the tray's menu): a thousand pins
    // took a thousand rebuilds to exit.
    const QList<PinWindow*> ending = live_pins();
    pins_.clear();
    all_hidden_ = false;
    hidden_order_.clear();
    // Each pin has its own try, so one that throws does not keep the rest from ending. The
    // returned count includes those that failed.
    for (PinWindow* pin : ending) {
        try {
            (pin->*end)();
        } catch (const std::exception& e) {
            log_error({"关闭钉图窗口失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, MANAGER_LOG_TAG);
        }
    }
    return static_cast<int>(ending.size());
}

void PinManager::close_all()
{
    if (pins_.isEmpty()) {
        log_debug("没有钉图窗口需要关闭", MANAGER_LOG_TAG);
        return;
    }
    log_debug({"开始关闭 {count} 个钉图窗口...", {{"count", pins_.size()}}}, MANAGER_LOG_TAG);
    end_every_pin(&PinWindow::close_pin);
    schedule_working_set_trim(TRIM_DELAY_MS);
    log_debug("所有钉图窗口已关闭", MANAGER_LOG_TAG);
    // The end is announced once.
    emit all_pins_closed();
}

// Unlike close_all, this announces nothing and schedules no memory trim.
void PinManager::end_all_with_program()
{
    const int ended = end_every_pin(&PinWindow::end_with_program);
    log_debug({"程序结束时停止了 {count} 个钉图", {{"count", ended}}}, MANAGER_LOG_TAG);
}

// Hides or shows all pins while keeping their stacking order. Asking for the current state does
// nothing, and neither does hiding with no pins, so the signal is sent only on a real change.
void PinManager::set_all_hidden(bool hide)
{
    if (hide == all_hidden_)
        return;
    const QList<PinWindow*> live = live_pins();
    if (hide) {
        if (pins_.isEmpty())
            return;
        // The order has to be read before the pins are hidden. A pin the window system does not
        // list is still shown again later, but is not restacked.
        hidden_order_.clear();
        for (const platform::NativeWindow window : platform::integration().window_system()->window_stacking_order())
            for (PinWindow* pin : live)
                if (pin->winId() == window)
                    hidden_order_.append(pin);
        for (PinWindow* pin : live) {
            pin->context().leave_annotation_mode();
            pin->hide();
        }
        all_hidden_ = true;
        log_debug({"隐藏了 {count} 个钉图窗口", {{"count", live.size()}}}, MANAGER_LOG_TAG);
        emit all_hidden_changed(true);
        return;
    }
    all_hidden_ = false;
    for (PinWindow* pin : live) {
        // Set only around show, so that returning pins do not take the focus from the window in
        // use; later activation works as usual.
        pin->setAttribute(Qt::WA_ShowWithoutActivating);
        pin->show();
        pin->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    PinWindow* previous = nullptr;
    for (const QPointer<PinWindow>& pin : hidden_order_) {
        // A skipped pin does not break the chain: with A, B and C recorded and B closed, C goes
        // below A.
        if (!pin || pin->context().modes.closing)
            continue;
        if (previous)
            platform::integration().window_system()->place_window_below(pin->winId(), previous->winId());
        previous = pin.data();
    }
    hidden_order_.clear();
    log_debug({"显示了 {count} 个钉图窗口", {{"count", live.size()}}}, MANAGER_LOG_TAG);
    emit all_hidden_changed(false);
}

void PinManager::center_all_on_screen()
{
    const QList<PinWindow*> live = live_pins();
    for (PinWindow* pin : live) {
        const QRect g = pin->geometry();
        const QPoint center((g.left() + g.right()) / 2, (g.top() + g.bottom()) / 2);
        // A pin whose centre lies on no screen, for instance after a monitor was removed, comes
        // back to the primary one.
        const QScreen* screen = QGuiApplication::screenAt(center);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            continue;
        const QRect avail = screen->availableGeometry();
        // There is no floor at 0 here, so a pin larger than the screen overhangs both sides: 2000
        // wide on 1920 starts 40 before the left edge.
        pin->move(avail.left() + (avail.width() - g.width()) / 2, avail.top() + (avail.height() - g.height()) / 2);
    }
    log_debug({"已移动 {count} 个钉图到屏幕中心", {{"count", live.size()}}}, MANAGER_LOG_TAG);
}

void PinManager::set_all_thumbnail(bool on)
{
    int changed = 0;
    for (PinWindow* pin : live_pins()) {
        // toggle only flips the mode, so a pin already in the wanted state must be skipped or it
        // would leave it.
        if (pin->context().modes.thumbnail == on)
            continue;
        pin->parts().thumbnail->toggle();
        // Checked again after the toggle, so a pin that did not switch is not counted.
        changed += pin->context().modes.thumbnail == on;
    }
    if (on)
        log_debug({"{changed} 个钉图已进入缩略图模式", {{"changed", changed}}}, MANAGER_LOG_TAG);
    else
        log_debug({"{changed} 个钉图已退出缩略图模式", {{"changed", changed}}}, MANAGER_LOG_TAG);
}

// Applies the settings to each pin on its own, so a failure in one is logged and the others are
// still refreshed.
void PinManager::refresh_all_appearance()
{
    for (PinWindow* pin : live_pins()) {
        try {
            pin->apply_settings();
        } catch (const std::exception& e) {
            log_error({"刷新钉图外观失败: {e}", {{"e", QString::fromUtf8(e.what())}}}, MANAGER_LOG_TAG);
        }
    }
}

std::unique_ptr<PinSaveAll> PinManager::make_save_all(const QString& folder, const QString& prefix)
{
    QDir().mkpath(folder);
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    // The lambda below takes its own copy, because the job outlives this function. The refusal
    // check and the writing thus use the same options.
    const SaveOptions options = settings ? save_options_from_settings(*settings) : SaveOptions{};
    // A page past what a PNG holds is not drawn only to fail its writing: it counts as not saved.
    return std::make_unique<PinSaveAll>(
        pin_save_tasks(live_pins(), folder, prefix), options, [options](PinWindow* pin) {
            const PinContext& context = pin->context();
            if (context.content->picture_refusal(pin->devicePixelRatioF(), QStringLiteral("PNG"), options))
                return QImage();
            return context.rendered_image();
        });
}

namespace {

void log_save_all(int saved, int failed)
{
    log_info({"批量保存钉图完成: 成功 {saved}, 失败 {failed}", {{"saved", saved}, {"failed", failed}}},
             MANAGER_LOG_TAG);
}

} // namespace

// Saves everything before returning, with the counts of saved and failed pins; the job is
// destroyed once they are copied.
std::pair<int, int> PinManager::save_all_to_directory(const QString& folder, const QString& prefix)
{
    const auto counts = make_save_all(folder, prefix)->run_to_end();
    log_save_all(counts.first, counts.second);
    return counts;
}

// Starts the same job as save_all_to_directory but returns at once. The job belongs to the manager
// and deletes itself after finished, so a caller must not keep the pointer beyond that signal.
PinSaveAll* PinManager::start_save_all(const QString& folder, const QString& prefix)
{
    PinSaveAll* job = make_save_all(folder, prefix).release();
    job->setParent(this);
    // Connected before start, so a job that finishes at once is still logged and deleted.
    connect(job, &PinSaveAll::finished, job, [job](int saved, int failed) {
        log_save_all(saved, failed);
        job->deleteLater();
    });
    job->start();
    return job;
}

// While a window is set, create_pin puts new pins below it and does not activate them. The session
// has to call clear_capture_window at its end, after which new pins come to the front again.
void PinManager::set_capture_window(QWidget* window)
{
    capture_window_ = window;
}

void PinManager::clear_capture_window()
{
    capture_window_ = nullptr;
}

} // namespace velqa
