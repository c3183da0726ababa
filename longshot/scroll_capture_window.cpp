#include "longshot/scroll_capture_window.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "input/hub/input_hub.h"
#include "longshot/auto_scroller.h"
#include "longshot/change_watch.h"
#include "longshot/floating_toolbar.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_capture_placement.h"
#include "longshot/stitch_config.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"
#include "platform/window_system.h"
#include "recognition/recognition_toast.h"
#include "recognition/text_recognition_window.h"
#include "save/file_naming.h"
#include "save/save_image_with_dialog.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cstring>

namespace velqa {

namespace {

const QString kScrollCaptureTag = QStringLiteral("LongStitch");
constexpr const char* kScrollCaptureContext = "ScrollCaptureWindow";
constexpr const char* kWindowProperty = "_scroll_window";
constexpr int kPreviewWidth = 190;
constexpr int kFirstFrameDelayMs = 100;
constexpr int kSettleMs = 40;
constexpr int kSettleGrabs = 6;
constexpr int kHintDelayMs = 600;
constexpr int kPlacementCheckMs = 200;
const QString kKeyWatcher = QStringLiteral("stitch");
constexpr unsigned kLeftShift = 0xA0;
constexpr unsigned kRightShift = 0xA1;
constexpr int kShiftWheelStep = 120;

QString tw(const char* text)
{
    return tr(text, kScrollCaptureContext);
}

QRect virtual_desktop()
{
    QRect desktop;
    for (const QScreen* screen : QGuiApplication::screens())
        desktop = desktop.united(screen->geometry());
    return desktop;
}

// Frames whose rows carry nothing along the scroll axis never settle the page by themselves.
bool featureless(const CapturedFrame& frame, bool horizontal)
{
    const qsizetype stride = qsizetype(frame.width) * 4;
    const char* rows = frame.pixels.constData();
    for (int y = 0; y < frame.height; ++y) {
        const char* row = rows + y * stride;
        if (!horizontal && std::memcmp(row, rows, static_cast<std::size_t>(stride)) != 0)
            return false;
        if (horizontal)
            for (int x = 1; x < frame.width; ++x)
                if (std::memcmp(row + x * 4, row, 4) != 0)
                    return false;
    }
    return true;
}

InputHubRect hub_rect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

QString next_mouse_capture_id()
{
    static int counter = 0;
    return QStringLiteral("stitch-mouse-%1").arg(++counter);
}

QString screen_name(const QScreen* screen)
{
    return screen != nullptr ? screen->name() : QStringLiteral("None");
}

void load_stitch_settings(ToolSettingsManager* settings)
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    const QString engine = QString::fromLatin1(kStitchEngineId);
    int ignore_top = 0;
    if (settings != nullptr) {
        const QString raw = settings->long_stitch_engine();
        if (raw != engine) {
            settings->store_for_path(QStringLiteral("app/long_stitch_engine"))
                ->setValue(QStringLiteral("app/long_stitch_engine"), engine);
            log_debug(LogMessage("📖 检测到长截图引擎旧值 {raw_engine}，已自动转换为 {engine}",
                                 {{"raw_engine", raw}, {"engine", engine}}),
                      kScrollCaptureTag);
        }
        ignore_top = settings->long_stitch_ignore_top_pixels();
    }
    log_debug(LogMessage("📖 从配置加载长截图参数: 引擎={engine}, 顶部忽略={ignore_top_pixels}px",
                         {{"engine", engine}, {"ignore_top_pixels", ignore_top}}),
              kScrollCaptureTag);
    configure_stitching(engine, false, std::nullopt, ignore_top);
}

} // namespace

ScrollCaptureWindow::ScrollCaptureWindow(const QRect& rect, QWidget* parent, ToolSettingsManager* settings)
    : QWidget(parent), capture_rect_(rect), base_rect_(rect), settings_(settings),
      grabber_(platform::integration().screen_grabber()), mouse_capture_id_(next_mouse_capture_id())
{
    if (QWidget* under = QApplication::widgetAt((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2))
        origin_window_ = under->window();
    load_stitch_settings(settings_);
    hint_timer_.setSingleShot(true);
    connect(&hint_timer_, &QTimer::timeout, this, &ScrollCaptureWindow::on_hint_timer);

    const StitchConfig config = stitch_config();
    stitcher_ = new IncrementalStitcher(ui_px(kPreviewWidth), config.side_margin == 0 ? 20 : config.side_margin,
                                        config.ignore_top_pixels, this);
    connect(stitcher_, &IncrementalStitcher::frame_done, this, &ScrollCaptureWindow::on_frame_done,
            Qt::QueuedConnection);
    connect(stitcher_, &IncrementalStitcher::crop_done, this, &ScrollCaptureWindow::on_crop_done, Qt::QueuedConnection);
    connect(stitcher_, &IncrementalStitcher::extension_ready, this, &ScrollCaptureWindow::on_extension_ready,
            Qt::QueuedConnection);

    scroller_ = new AutoScroller([this](auto done) { request_capture(std::move(done)); }, &send_wheel, {}, this);
    connect(scroller_, &AutoScroller::stopped, this, &ScrollCaptureWindow::on_auto_scroll_stopped);
    create_watch();
    settle_timer_.setSingleShot(true);
    connect(&settle_timer_, &QTimer::timeout, this, &ScrollCaptureWindow::on_settle_tick);

    // Unmanaged on X11: a window manager's frame around the window would take the input that the
    // window's own input region lets through.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(capture_rect_.adjusted(-kBorder, -kBorder, kBorder, kBorder));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSpacing(0);
    content_ = new QWidget(this);
    content_->setFixedSize(capture_rect_.size());
    layout->addWidget(content_);
    connect_input_hub();

    toolbar_ = new FloatingToolbar(this);
    toolbar_->reposition = [this] { place_toolbar(); };
    connect(toolbar_, &FloatingToolbar::direction_changed, this, &ScrollCaptureWindow::on_direction_changed);
    connect(toolbar_, &FloatingToolbar::auto_scroll_clicked, this, &ScrollCaptureWindow::on_auto_scroll_clicked);
    connect(toolbar_, &FloatingToolbar::crop_requested, this, &ScrollCaptureWindow::on_crop_requested);
    connect(toolbar_, &FloatingToolbar::save_clicked, this, &ScrollCaptureWindow::save_with_dialog);
    connect(toolbar_, &FloatingToolbar::pin_clicked, this, &ScrollCaptureWindow::pin_result);
    connect(toolbar_, &FloatingToolbar::ocr_clicked, this, &ScrollCaptureWindow::recognize_text);
    connect(toolbar_, &FloatingToolbar::translate_clicked, this, &ScrollCaptureWindow::on_translate_clicked);
    connect(toolbar_, &FloatingToolbar::finish_clicked, this, &ScrollCaptureWindow::finish);
    connect(toolbar_, &FloatingToolbar::cancel_clicked, this, &ScrollCaptureWindow::cancel);
    toolbar_->set_size_text(capture_rect_.width(), capture_rect_.height());
    place_toolbar();
    toolbar_->show();

    preview_ = new PreviewPanel(this);
    place_preview();
    preview_->show();
    refresh_preview();

    placement_timer_.setSingleShot(true);
    connect(&placement_timer_, &QTimer::timeout, this, &ScrollCaptureWindow::on_placement_timer);
    placement_timer_.start(kPlacementCheckMs);
}

ScrollCaptureWindow::~ScrollCaptureWindow()
{
    teardown();
}

PreviewPanel* ScrollCaptureWindow::preview() const
{
    return preview_.data();
}

void ScrollCaptureWindow::create_watch()
{
    delete watch_;
    watch_ = new ChangeWatch(capture_rect_, {}, this);
    connect(watch_, &ChangeWatch::changed, this, &ScrollCaptureWindow::on_region_changed, Qt::QueuedConnection);
}

bool ScrollCaptureWindow::handles_action(const QString& id)
{
    return id == QLatin1String("copy") || id == QLatin1String("save") || id == QLatin1String("quick_save") ||
           id == QLatin1String("pin") || id == QLatin1String("close");
}

void ScrollCaptureWindow::handle_action(const QString& id)
{
    if (id == QLatin1String("copy"))
        finish();
    else if (id == QLatin1String("save"))
        save_with_dialog();
    else if (id == QLatin1String("quick_save"))
        on_quick_save();
    else if (id == QLatin1String("pin"))
        pin_result();
    else if (id == QLatin1String("close"))
        cancel();
}

// ---- frames ------------------------------------------------------------------------------------

std::optional<CapturedFrame> ScrollCaptureWindow::grab_frame(const QRect& rect)
{
    try {
        grabber_->flush_before_grab();
        QImage image = grabber_->grab(rect);
        if (image.isNull()) {
            log_info(LogMessage("[ERROR] 截图失败"), kScrollCaptureTag);
            return std::nullopt;
        }
        if (image.format() != QImage::Format_RGB32)
            image = image.convertToFormat(QImage::Format_RGB32);
        CapturedFrame frame;
        frame.width = image.width();
        frame.height = image.height();
        const qsizetype stride = qsizetype(frame.width) * 4;
        frame.pixels.resize(stride * frame.height);
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(frame.pixels.data() + y * stride, image.constScanLine(y), static_cast<std::size_t>(stride));
        return frame;
    } catch (const std::exception& e) {
        log_info(LogMessage("[ERROR] 截图时出错: {e}", {{"e", QString::fromUtf8(e.what())}}), kScrollCaptureTag);
        return std::nullopt;
    }
}

StitchFrame ScrollCaptureWindow::make_stitch_frame(const CapturedFrame& frame, const QRect& grabbed) const
{
    StitchFrame stitch;
    stitch.pixels = frame.pixels;
    stitch.width = frame.width;
    stitch.height = frame.height;
    stitch.id = frame_count_;
    stitch.direction = direction_;
    const bool horizontal = direction_ == QLatin1String("horizontal");
    stitch.top_margin = horizontal ? base_rect_.left() - grabbed.left() : base_rect_.top() - grabbed.top();
    stitch.bottom_margin = horizontal ? grabbed.right() - base_rect_.right() : grabbed.bottom() - base_rect_.bottom();
    stitch.revision = revision_;
    return stitch;
}

int ScrollCaptureWindow::submit_frame(const CapturedFrame& frame)
{
    ++frame_count_;
    stitcher_->submit(make_stitch_frame(frame, capture_rect_));
    return frame_count_;
}

bool ScrollCaptureWindow::busy() const
{
    return dragging_edge_ || extension_pending_ || saving_;
}

std::optional<int> ScrollCaptureWindow::capture_now()
{
    if (stitcher_ == nullptr || busy())
        return std::nullopt;
    const std::optional<CapturedFrame> frame = grab_frame(capture_rect_);
    if (!frame)
        return std::nullopt;
    return submit_frame(*frame);
}

void ScrollCaptureWindow::take_first_frame()
{
    log_debug(LogMessage("🎬 截取初始截图（第1张）..."), kScrollCaptureTag);
    capture_now();
    log_debug(LogMessage("   初始截图完成，当前共 {count} 张", {{"count", frame_count_}}), kScrollCaptureTag);
    if (watch_ != nullptr)
        watch_->start();
}

void ScrollCaptureWindow::on_region_changed()
{
    if (stitcher_ == nullptr || scroller_->is_running() || busy())
        return;
    capture_now();
}

// Automatic scrolling asks for a frame once the page has stopped moving after the wheel step.
void ScrollCaptureWindow::request_capture(std::function<void(std::optional<int>)> done)
{
    capture_requests_.push_back(std::move(done));
    if (settle_timer_.isActive())
        return;
    settle_previous_ = grab_frame(capture_rect_);
    if (!settle_previous_) {
        answer_capture_requests(std::nullopt);
        return;
    }
    settle_grabs_ = 1;
    settle_timer_.start(kSettleMs);
}

void ScrollCaptureWindow::on_settle_tick()
{
    const std::optional<CapturedFrame> frame = grab_frame(capture_rect_);
    ++settle_grabs_;
    if (!frame) {
        settle_previous_.reset();
        answer_capture_requests(std::nullopt);
        return;
    }
    const bool same = settle_previous_ && settle_previous_->pixels == frame->pixels;
    const bool settled = same && !featureless(*frame, direction_ == QLatin1String("horizontal"));
    if (!settled && settle_grabs_ < kSettleGrabs) {
        settle_previous_ = frame;
        settle_timer_.start(kSettleMs);
        return;
    }
    settle_previous_.reset();
    answer_capture_requests(stitcher_ ? std::optional<int>(submit_frame(*frame)) : std::nullopt);
}

void ScrollCaptureWindow::answer_capture_requests(std::optional<int> id)
{
    std::vector<std::function<void(std::optional<int>)>> waiting;
    waiting.swap(capture_requests_);
    for (auto& done : waiting)
        done(id);
}

void ScrollCaptureWindow::stop_and_capture()
{
    cancel_extension(true);
    scroller_->stop(QStringLiteral("user"));
    scroller_->capture_now();
    if (!settle_timer_.isActive()) {
        capture_now();
        return;
    }
    settle_timer_.stop();
    settle_previous_.reset();
    answer_capture_requests(capture_now());
}

// ---- results -----------------------------------------------------------------------------------

void ScrollCaptureWindow::on_frame_done(const FrameResult& result)
{
    if (stitcher_ == nullptr || result.revision != revision_)
        return;
    can_extend_start_ = result.ok && result.at_top;
    can_extend_end_ = result.ok && result.at_bottom;
    if (result.ok) {
        if (result.output_size)
            toolbar_->set_size_text(result.output_size->first, result.output_size->second);
        log_debug(LogMessage("📸 第 {screenshot_count} 张 → 拼接结果: {w}x{h}",
                             {{"screenshot_count", result.id}, {"w", result.width}, {"h", result.height}}),
                  kScrollCaptureTag);
        last_stitch_failed_ = false;
        if (result.id > hint_keep_until_)
            clear_hint();
    } else if (result.error) {
        log_info(LogMessage("[WARN] 第 {screenshot_count} 张拼接出错: {e}",
                            {{"screenshot_count", result.id}, {"e", *result.error}}),
                 kScrollCaptureTag);
        last_stitch_failed_ = true;
        frame_count_ = std::max(0, frame_count_ - 1);
        show_hint(tw("Stitching failed"));
    } else {
        if (!last_stitch_failed_)
            log_debug(LogMessage("[WARN] 第 {screenshot_count} 张拼接失败，未找到重叠区域",
                                 {{"screenshot_count", result.id}}),
                      kScrollCaptureTag);
        last_stitch_failed_ = true;
        frame_count_ = std::max(0, frame_count_ - 1);
        const QString hint = tw("Couldn't join. Scroll back a little.");
        if (hint_shown_) {
            show_hint(hint);
        } else {
            pending_hint_ = hint;
            if (!hint_timer_.isActive())
                hint_timer_.start(kHintDelayMs);
        }
    }
    take_preview(result);
    scroller_->on_frame_result(result);
}

void ScrollCaptureWindow::on_crop_done(const FrameResult& result)
{
    if (stitcher_ == nullptr || result.revision != revision_)
        return;
    if (!result.ok) {
        log_info(LogMessage("[WARN] 裁剪出错: {e}", {{"e", result.error.value_or(QStringLiteral("None"))}}),
                 kScrollCaptureTag);
        return;
    }
    can_extend_start_ = result.at_top;
    can_extend_end_ = result.at_bottom;
    log_debug(LogMessage("✂️ 裁剪后: {w}x{h}", {{"w", result.width}, {"h", result.height}}), kScrollCaptureTag);
    if (result.output_size)
        toolbar_->set_size_text(result.output_size->first, result.output_size->second);
    take_preview(result);
    scroller_->on_frame_result(result);
}

void ScrollCaptureWindow::take_preview(const FrameResult& result)
{
    if (!result.preview.isNull()) {
        preview_image_ = result.preview;
        frame_span_ = result.frame_span;
        preview_direction_ = result.direction;
    }
    refresh_preview();
}

void ScrollCaptureWindow::show_hint(const QString& text)
{
    hint_timer_.stop();
    pending_hint_.reset();
    hint_shown_ = true;
    if (!preview_)
        return;
    preview_->badge()->setText(text);
    preview_->place_badge();
    preview_->badge()->raise();
    preview_->badge()->show();
}

void ScrollCaptureWindow::clear_hint()
{
    hint_keep_until_ = -1;
    hint_timer_.stop();
    pending_hint_.reset();
    hint_shown_ = false;
    if (preview_)
        preview_->badge()->hide();
}

void ScrollCaptureWindow::on_hint_timer()
{
    if (pending_hint_)
        show_hint(*pending_hint_);
}

void ScrollCaptureWindow::refresh_preview()
{
    if (!preview_)
        return;
    preview_->set_preview(preview_image_, preview_direction_, frame_span_);
    place_preview();
}

// ---- toolbar -----------------------------------------------------------------------------------

void ScrollCaptureWindow::on_direction_changed()
{
    cancel_extension(true);
    scroller_->stop(QStringLiteral("user"));
    ++revision_;
    hint_keep_until_ = -1;
    base_rect_ = capture_rect_;
    direction_ = direction_ == QLatin1String("horizontal") ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    toolbar_->set_direction(direction_);
    const bool horizontal = direction_ == QLatin1String("horizontal");
    log_debug(LogMessage(horizontal ? "🔄 切换到横向截图模式" : "🔄 切换到竖向截图模式"), kScrollCaptureTag);
    const StitchConfig config = stitch_config();
    configure_stitching(config.engine, true, std::nullopt, config.ignore_top_pixels);
    log_debug(LogMessage(horizontal ? "[OK] 拼接引擎已重新配置: 横向截图（图片旋转90度+竖向拼接）"
                                    : "[OK] 拼接引擎已重新配置: 竖向截图（竖向拼接）"),
              kScrollCaptureTag);
    stitcher_->restart();
    scroller_->reset_direction();
    frame_count_ = 0;
    preview_image_ = {};
    frame_span_.reset();
    preview_direction_ = direction_;
    can_extend_start_ = false;
    can_extend_end_ = false;
    capture_now();
    refresh_preview();
    if (horizontal)
        start_key_watch();
    else
        stop_key_watch();
}

void ScrollCaptureWindow::on_auto_scroll_clicked()
{
    if (busy()) {
        toolbar_->set_auto_scroll_active(false);
        return;
    }
    if (scroller_->is_running()) {
        scroller_->stop(QStringLiteral("user"));
        return;
    }
    const QPoint centre((capture_rect_.left() + capture_rect_.right()) / 2,
                        (capture_rect_.top() + capture_rect_.bottom()) / 2);
    if (wheel_needs_focus())
        focus_window_at(centre.x(), centre.y());
    scroller_->start(centre, direction_ == QLatin1String("horizontal"));
    toolbar_->set_auto_scroll_active(true);
    update();
    log_debug(LogMessage("▶️ 开始自动滚动"), kScrollCaptureTag);
}

void ScrollCaptureWindow::on_auto_scroll_stopped(const QString& reason)
{
    if (reason == QLatin1String("failed") && pending_hint_)
        show_hint(*pending_hint_);
    if (toolbar_ != nullptr)
        toolbar_->set_auto_scroll_active(false);
    update();
    log_debug(LogMessage("⏹️ 自动滚动已停止: {reason}", {{"reason", reason}}), kScrollCaptureTag);
}

void ScrollCaptureWindow::on_crop_requested(const QString& side)
{
    if (stitcher_ == nullptr)
        return;
    stop_and_capture();
    stitcher_->crop(side);
}

// ---- finishing ---------------------------------------------------------------------------------

QString ScrollCaptureWindow::result_name() const
{
    return tw("Long Screenshot") + QLatin1Char('_') +
           (direction_ == QLatin1String("horizontal") ? tw("Horizontal") : tw("Vertical"));
}

QImage ScrollCaptureWindow::export_result()
{
    if (stitcher_ == nullptr)
        return {};
    result_image_ = stitcher_->export_image();
    if (result_image_.isNull())
        return {};
    QImage converted = result_image_.convertToFormat(QImage::Format_RGB888);
    if (converted.isNull())
        log_debug(LogMessage("[ERROR] 复制到剪贴板失败: {e}", {{"e", QStringLiteral("MemoryError")}}),
                  kScrollCaptureTag);
    return converted;
}

void ScrollCaptureWindow::finish()
{
    log_info(LogMessage("[OK] 完成长截图，共 {count} 张图片", {{"count", frame_count_}}), kScrollCaptureTag);
    stop_and_capture();
    const QImage image = export_result();
    teardown();
    hide();
    if (image.isNull())
        log_debug(LogMessage("[WARN] 没有拼接结果，跳过保存"), kScrollCaptureTag);
    else
        QGuiApplication::clipboard()->setImage(image);
    emit finished();
    close();
}

void ScrollCaptureWindow::save_with_dialog()
{
    if (saving_ || !stitcher_)
        return;
    stop_and_capture();
    const QImage image = export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，跳过保存"), kScrollCaptureTag);
        return;
    }
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    const QString name = capture_file_name(*settings, FileNameKind::LongScreenshot, result_name());
    // The session waits, frozen, under the dialog: a cancel goes back to it with its image, and
    // only a written file ends it.
    freeze_for_saving();
    const QPointer<ScrollCaptureWindow> alive(this);
    const bool saved = save_image_with_dialog(toolbar_, image, name, settings);
    if (!alive)
        return;
    if (!saved) {
        resume_after_saving();
        return;
    }
    saving_ = false;
    teardown();
    hide();
    emit finished();
    close();
}

void ScrollCaptureWindow::recognize_text()
{
    stop_and_capture();
    const QImage image = export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法识别文字"), kScrollCaptureTag);
        return;
    }
    teardown();
    hide();
    if (settings_ && settings_->ocr_copy_directly())
        start_text_recognition(image);
    else
        open_text_recognition_window(image, capture_rect_);
    emit finished();
    close();
}

void ScrollCaptureWindow::cancel()
{
    log_info(LogMessage("[ERROR] 取消长截图"), kScrollCaptureTag);
    frame_count_ = 0;
    teardown();
    emit cancelled();
    close();
}

void ScrollCaptureWindow::teardown()
{
    if (torn_down_)
        return;
    torn_down_ = true;
    qApp->removeEventFilter(this);
    cancel_extension(false);
    ++revision_;
    if (watch_ != nullptr)
        watch_->stop();
    scroller_->stop_by_user();
    frame_count_ = 0;
    result_image_ = {};
    preview_image_ = {};
    if (stitcher_ != nullptr) {
        stitcher_->shutdown();
        stitcher_->deleteLater();
        stitcher_ = nullptr;
    }
    frame_span_.reset();
    set_own_windows_excluded(false);
    if (toolbar_ != nullptr) {
        toolbar_->close();
        log_debug(LogMessage("[OK] 浮动工具栏已关闭"), kScrollCaptureTag);
    }
    if (preview_) {
        preview_->close();
        log_debug(LogMessage("[OK] 预览面板已关闭"), kScrollCaptureTag);
        preview_ = nullptr;
    }
    settle_timer_.stop();
    capture_requests_.clear();
    hint_timer_.stop();
    placement_timer_.stop();
    disconnect_input_hub();
}

// ---- window ------------------------------------------------------------------------------------

void ScrollCaptureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = scroller_->is_running() ? QColor(0x52, 0xC4, 0x1A) : QColor(0x00, 0x78, 0xD7);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1, 1, width() - 3, height() - 3));
}

void ScrollCaptureWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    apply_input_region();
    set_own_windows_excluded(true);
    verify_placement();
    QTimer::singleShot(0, this, &ScrollCaptureWindow::raise_all);
    QTimer::singleShot(kFirstFrameDelayMs, this, &ScrollCaptureWindow::take_first_frame);
}

void ScrollCaptureWindow::closeEvent(QCloseEvent* event)
{
    teardown();
    QWidget::closeEvent(event);
}

void ScrollCaptureWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    place_preview();
    place_toolbar();
}

void ScrollCaptureWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply_input_region();
    place_preview();
    place_toolbar();
}

// Only the border takes the mouse; clicks and the wheel inside reach the application below.
void ScrollCaptureWindow::apply_input_region()
{
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    if (platform::integration().window_system()->set_input_region(winId(), platform::border_rects(size(), kBorder)) ==
        platform::kErrorSuccess)
        log_debug(LogMessage("[OK] 窗口已设置为鼠标穿透模式"), kScrollCaptureTag);
}

void ScrollCaptureWindow::set_own_windows_excluded(bool excluded)
{
    for (QWidget* widget :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(toolbar_), static_cast<QWidget*>(preview_.data())})
        if (widget != nullptr && widget->testAttribute(Qt::WA_WState_Created))
            set_window_excluded_from_capture(widget->winId(), excluded);
}

QRect ScrollCaptureWindow::screen_geometry() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1920, 1080);
}

void ScrollCaptureWindow::place_toolbar()
{
    if (toolbar_ == nullptr)
        return;
    toolbar_->move(toolbar_position(geometry(), screen_geometry(), toolbar_->size(), ui_px(10)));
}

void ScrollCaptureWindow::place_preview()
{
    if (!preview_)
        return;
    const bool vertical = preview_direction_ != QLatin1String("horizontal");
    std::optional<QRect> toolbar;
    if (toolbar_ != nullptr)
        toolbar = toolbar_->frameGeometry();
    const QRect screen = screen_geometry();
    const QPoint at = preview_position(vertical, geometry(), screen, toolbar, preview_->content_rect().size(),
                                       preview_->max_length());
    preview_->apply_position(at.x(), at.y(), screen);
}

void ScrollCaptureWindow::on_placement_timer()
{
    if (!isVisible()) {
        log_debug(LogMessage("[WARN] 检测到窗口不可见，强制显示"), kScrollCaptureTag);
        show();
        raise();
        activateWindow();
    }
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().intersects(geometry())) {
            log_debug(LogMessage("[OK] 窗口位置验证通过"), kScrollCaptureTag);
            return;
        }
    const QScreen* target = QGuiApplication::screenAt(capture_rect_.center());
    if (target == nullptr)
        target = QGuiApplication::primaryScreen();
    if (target == nullptr)
        return;
    const QRect s = target->geometry();
    const QPoint at(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
    log_debug(LogMessage("[FIX] 强制移动窗口到显示器 {target_screen} 中央: x={new_x}, y={new_y}",
                         {{"target_screen", target->name()}, {"new_x", at.x()}, {"new_y", at.y()}}),
              kScrollCaptureTag);
    move(at);
    raise();
    activateWindow();
    setWindowTitle(tw("Long screenshot - window position corrected"));
}

void ScrollCaptureWindow::raise_all()
{
    raise();
    if (toolbar_ != nullptr)
        toolbar_->raise();
    if (preview_)
        preview_->raise();
}

// A window shown on another monitor than the one holding the captured area goes back over it.
void ScrollCaptureWindow::verify_placement()
{
    const QRect w = geometry();
    const QPoint centre(w.left() + w.width() / 2, w.top() + w.height() / 2);
    const QScreen* current = QGuiApplication::screenAt(centre);
    const QScreen* shown_on = current != nullptr ? current : QGuiApplication::primaryScreen();
    const QRect range = shown_on != nullptr ? shown_on->geometry() : QRect();
    const QPoint capture_centre = capture_rect_.center();
    const QScreen* expected = QGuiApplication::screenAt(capture_centre);
    log_debug(LogMessage("窗口位置验证:"), kScrollCaptureTag);
    log_debug(LogMessage("   窗口位置: x={window_x}, y={window_y}", {{"window_x", w.x()}, {"window_y", w.y()}}),
              kScrollCaptureTag);
    log_debug(LogMessage("   窗口中心: x={cx}, y={cy}", {{"cx", centre.x()}, {"cy", centre.y()}}), kScrollCaptureTag);
    log_debug(LogMessage("   所在显示器: {current_screen}", {{"current_screen", screen_name(current)}}),
              kScrollCaptureTag);
    log_debug(LogMessage("   显示器范围: x={x_min}-{x_max}, y={y_min}-{y_max}", {{"x_min", range.left()},
                                                                                 {"x_max", range.right() + 1},
                                                                                 {"y_min", range.top()},
                                                                                 {"y_max", range.bottom() + 1}}),
              kScrollCaptureTag);
    log_debug(LogMessage("   截图区域中心: x={capture_center_x}, y={capture_center_y}",
                         {{"capture_center_x", capture_centre.x()}, {"capture_center_y", capture_centre.y()}}),
              kScrollCaptureTag);
    log_debug(LogMessage("   期望显示器: {expected_screen}", {{"expected_screen", screen_name(expected)}}),
              kScrollCaptureTag);
    if (expected == nullptr || expected == current) {
        log_debug(LogMessage("[OK] 窗口位置正确"), kScrollCaptureTag);
        return;
    }
    log_debug(LogMessage("[WARN] 警告: 窗口显示在显示器 {screen_name}，但截图区域在不同的显示器",
                         {{"screen_name", screen_name(current)}}),
              kScrollCaptureTag);
    const QPoint target(capture_rect_.left() - kBorder, capture_rect_.top() - kBorder);
    if (!expected->geometry().contains(QRect(target, w.size()))) {
        log_debug(LogMessage("[WARN] 无法移动窗口到目标位置，可能会超出显示器边界"), kScrollCaptureTag);
        return;
    }
    log_debug(LogMessage("[FIX] 尝试移动窗口到正确位置: x={relative_x}, y={relative_y}",
                         {{"relative_x", target.x()}, {"relative_y", target.y()}}),
              kScrollCaptureTag);
    move(target);
    raise();
    activateWindow();
}

// ---- global keys and mouse bindings -------------------------------------------------------------

void ScrollCaptureWindow::connect_input_hub()
{
    try {
        InputHub* hub = InputHub::instance();
        input_hub_ = hub;
        hub_connections_.push_back(
            connect(hub, &InputHub::key, this, &ScrollCaptureWindow::on_key, Qt::QueuedConnection));
        hub_connections_.push_back(connect(hub, &InputHub::mouse_captured, this,
                                           &ScrollCaptureWindow::on_mouse_captured, Qt::QueuedConnection));
        qApp->installEventFilter(this);
    } catch (const std::exception& e) {
        log_info(LogMessage("[ERROR] 接入全局按键失败: {e}", {{"e", QString::fromUtf8(e.what())}}), kScrollCaptureTag);
    }
}

void ScrollCaptureWindow::disconnect_input_hub()
{
    if (!input_hub_)
        return;
    input_hub_->capture_mouse(mouse_capture_id_, std::nullopt);
    for (const QMetaObject::Connection& connection : hub_connections_)
        disconnect(connection);
    hub_connections_.clear();
    input_hub_->unwatch_keys(kKeyWatcher);
    input_hub_ = nullptr;
}

QString ScrollCaptureWindow::action_binding(const QString& id) const
{
    // Actions this window cannot run yet get no binding, so no click is ever taken for them.
    return handles_action(id) ? ToolSettingsManager::mouse_long_binding(settings_, id) : QString();
}

bool ScrollCaptureWindow::mouse_capture_wanted() const
{
    return stitcher_ != nullptr && isVisible() && !busy() && QApplication::activeModalWidget() == nullptr;
}

// The toolbar, the preview card and any window that would take the click itself stay clickable.
std::vector<InputHubRect> ScrollCaptureWindow::mouse_capture_exclusions() const
{
    std::vector<InputHubRect> excluded;
    const QWidget* active = QApplication::activeWindow();
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == this || widget == origin_window_.data() || !widget->isVisible())
            continue;
        const bool own = widget == toolbar_ || widget == preview_.data();
        if (!own && widget != active && !widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        if (widget == preview_.data())
            excluded.push_back(hub_rect(preview_->content_rect().translated(preview_->geometry().topLeft())));
        else
            excluded.push_back(hub_rect(widget->geometry()));
    }
    return excluded;
}

void ScrollCaptureWindow::update_mouse_capture()
{
    if (!input_hub_)
        return;
    std::optional<InputHubMouseCapture> capture;
    if (mouse_capture_wanted()) {
        InputHubBindings bindings =
            ScrollMouseBindings::usable_bindings([this](const QString& id) { return action_binding(id); });
        if (!bindings.empty())
            capture = InputHubMouseCapture{hub_rect(capture_rect_), mouse_capture_exclusions(), std::move(bindings)};
    }
    if (!capture)
        mouse_bindings_.clear();
    input_hub_->capture_mouse(mouse_capture_id_, capture);
}

void ScrollCaptureWindow::schedule_mouse_capture_refresh()
{
    if (!input_hub_ || mouse_capture_refresh_queued_)
        return;
    mouse_capture_refresh_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        mouse_capture_refresh_queued_ = false;
        update_mouse_capture();
    });
}

// Bursts of window events cost one refresh of the capture's area and exclusions.
bool ScrollCaptureWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            schedule_mouse_capture_refresh();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollCaptureWindow::on_mouse_captured(const QString& id, const QStringList& modifiers, const QString& button,
                                            bool pressed, int x, int y, qulonglong time)
{
    if (id != mouse_capture_id_ || !mouse_capture_wanted())
        return;
    const std::optional<QString> action =
        mouse_bindings_.on_report(MouseReport{button, pressed, QPoint(x, y), modifiers, time}, capture_rect_,
                                  [this](const QString& binding_id) { return action_binding(binding_id); });
    if (action)
        handle_action(*action);
}

void ScrollCaptureWindow::start_key_watch()
{
    if (!input_hub_)
        return;
    shift_down_ = false;
    input_hub_->watch_keys(kKeyWatcher, {kLeftShift, kRightShift});
    log_debug(LogMessage("[OK] 键盘监听器已启动（横向模式，按Shift触发）"), kScrollCaptureTag);
}

void ScrollCaptureWindow::stop_key_watch()
{
    if (!input_hub_)
        return;
    input_hub_->unwatch_keys(kKeyWatcher);
    log_debug(LogMessage("[OK] 键盘监听器已停止"), kScrollCaptureTag);
}

// In horizontal mode each Shift press scrolls the page one notch to the right; the change watch
// then takes the frame.
void ScrollCaptureWindow::on_key(const QString& watcher, int vk, bool pressed)
{
    if (busy() || watcher != kKeyWatcher || direction_ != QLatin1String("horizontal"))
        return;
    if (vk != int(kLeftShift) && vk != int(kRightShift))
        return;
    if (!pressed) {
        shift_down_ = false;
        return;
    }
    if (shift_down_)
        return;
    shift_down_ = true;
    log_debug(LogMessage("⌨️ 检测到Shift按下，往右滚一格"), kScrollCaptureTag);
    send_wheel(kShiftWheelStep, true);
    log_debug(LogMessage("[OK] 发送横向滚动指令: 向右滚动 {amount} 格", {{"amount", 1}}), kScrollCaptureTag);
}

// ---- extending the captured rectangle by an edge ------------------------------------------------

int ScrollCaptureWindow::hit_edge(QPoint local) const
{
    if (stitcher_ == nullptr || extension_pending_)
        return 0;
    if (direction_ == QLatin1String("horizontal")) {
        if (can_extend_start_ && local.x() < kBorder)
            return Qt::LeftEdge;
        if (can_extend_end_ && local.x() >= width() - kBorder)
            return Qt::RightEdge;
        return 0;
    }
    if (can_extend_start_ && local.y() < kBorder)
        return Qt::TopEdge;
    if (can_extend_end_ && local.y() >= height() - kBorder)
        return Qt::BottomEdge;
    return 0;
}

void ScrollCaptureWindow::mousePressEvent(QMouseEvent* event)
{
    const int edge = event->button() == Qt::LeftButton ? hit_edge(event->position().toPoint()) : 0;
    if (edge == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    drag_edge_ = edge;
    dragging_edge_ = true;
    update_mouse_capture();
    press_pos_ = event->globalPosition().toPoint();
    drag_start_rect_ = capture_rect_;
    candidate_rect_ = capture_rect_;
    scroller_->stop_by_user();
    if (watch_ != nullptr)
        watch_->stop();
    settle_timer_.stop();
    settle_previous_.reset();
    answer_capture_requests(std::nullopt);
    placement_timer_.stop();
    setFocus();
    grabMouse();
    event->accept();
}

void ScrollCaptureWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_edge_) {
        update_extension_rect(event->globalPosition().toPoint());
        return;
    }
    const bool edge = hit_edge(event->position().toPoint()) != 0;
    const bool horizontal = direction_ == QLatin1String("horizontal");
    setCursor(!edge ? Qt::ArrowCursor : horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    QWidget::mouseMoveEvent(event);
}

void ScrollCaptureWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_edge_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    finish_edge_drag(event->globalPosition().toPoint());
    event->accept();
}

// The dragged edge only moves outward from where the drag began, and never off the desktop.
void ScrollCaptureWindow::update_extension_rect(QPoint global)
{
    const QRect desktop = virtual_desktop();
    const QRect start = drag_start_rect_;
    const QPoint delta = global - press_pos_;
    QRect rect = start;
    switch (drag_edge_) {
    case Qt::TopEdge:
        rect.setTop(std::clamp(start.top() + delta.y(), desktop.top(), start.top()));
        break;
    case Qt::BottomEdge:
        rect.setBottom(std::clamp(start.bottom() + delta.y(), start.bottom(), desktop.bottom()));
        break;
    case Qt::LeftEdge:
        rect.setLeft(std::clamp(start.left() + delta.x(), desktop.left(), start.left()));
        break;
    case Qt::RightEdge:
        rect.setRight(std::clamp(start.right() + delta.x(), start.right(), desktop.right()));
        break;
    default:
        break;
    }
    candidate_rect_ = rect;
    follow_rect(rect);
}

void ScrollCaptureWindow::follow_rect(const QRect& rect)
{
    content_->setFixedSize(rect.size());
    layout()->activate();
    setGeometry(rect.adjusted(-kBorder, -kBorder, kBorder, kBorder));
}

void ScrollCaptureWindow::finish_edge_drag(QPoint global)
{
    update_extension_rect(global);
    dragging_edge_ = false;
    releaseMouse();
    extension_pending_ = true;
    ++extension_token_;
    if (candidate_rect_ == capture_rect_) {
        cancel_extension(true);
        return;
    }
    const std::optional<CapturedFrame> frame = grab_frame(candidate_rect_);
    if (!frame) {
        cancel_extension(true);
        show_hint(tw("Couldn't extend. Keep the page still."));
        return;
    }
    stitcher_->prepare_extension(make_stitch_frame(*frame, candidate_rect_), extension_token_);
}

void ScrollCaptureWindow::on_extension_ready(quint64 token, bool ok)
{
    if (stitcher_ == nullptr || !extension_pending_ || token != extension_token_)
        return;
    const FrameResult result = ok ? stitcher_->commit_extension(token, revision_ + 1) : FrameResult{};
    if (!result.ok) {
        cancel_extension(true);
        show_hint(tw("Couldn't extend. Keep the page still."));
        return;
    }
    ++revision_;
    extension_pending_ = false;
    capture_rect_ = candidate_rect_;
    follow_rect(capture_rect_);
    create_watch();
    on_frame_done(result);
    watch_->start();
    update_mouse_capture();
}

void ScrollCaptureWindow::cancel_extension(bool restart_watch)
{
    if (!busy())
        return;
    if (mouseGrabber() == this)
        releaseMouse();
    if (stitcher_ != nullptr)
        stitcher_->discard_extension(extension_token_);
    ++extension_token_;
    dragging_edge_ = false;
    extension_pending_ = false;
    follow_rect(capture_rect_);
    if (restart_watch && stitcher_ != nullptr && watch_ != nullptr)
        watch_->start();
    update_mouse_capture();
}

void ScrollCaptureWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && busy()) {
        cancel_extension(true);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- opening -----------------------------------------------------------------------------------

ScrollCaptureWindow* current_scroll_capture()
{
    return qobject_cast<ScrollCaptureWindow*>(qApp->property(kWindowProperty).value<QObject*>());
}

ScrollCaptureWindow* open_scroll_capture(const QRect& rect, ToolSettingsManager* settings)
{
    const QRect clipped = rect.intersected(virtual_desktop());
    if (clipped.width() < 2 || clipped.height() < 2)
        return nullptr;
    if (ScrollCaptureWindow* open = current_scroll_capture())
        open->close();
    auto* window = new ScrollCaptureWindow(clipped, nullptr, settings);
    qApp->setProperty(kWindowProperty, QVariant::fromValue<QObject*>(window));
    QObject::connect(window, &QObject::destroyed, qApp, [window] {
        if (qApp->property(kWindowProperty).value<QObject*>() == window)
            qApp->setProperty(kWindowProperty, QVariant());
        schedule_working_set_trim(1000);
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace velqa
