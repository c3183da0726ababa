/*
 * Feeds the stored settings into the shared stitching configuration, builds the stitcher from it
 * and turns its answers into changes of the session. An answer must match the session's revision;
 * it then updates the context and the toolbar, and last the preview card and the automatic
 * scroller through after_result(). The stitcher pointer lives in the context: null means shut
 * down, and the answer handlers and crop() then do nothing.
 */
#include "longshot/scroll_stitch_driver.h"

#include "core/logger.h"
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_preview_card.h"
#include "longshot/stitch_config.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QWidget>

namespace velqa {

namespace {

constexpr int kPreviewWidth = 190;

// Once a run: the stored engine brought to the one there is, the top rows to ignore read.
void load_stitch_settings(ToolSettingsManager* settings)
{
    static bool loaded = false;
    if (loaded)
        return;
    // Set before anything is read, so a later capture in this process does not read the stored
    // values again.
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
                      kScrollLogTag);
        }
        ignore_top = settings->long_stitch_ignore_top_pixels();
    }
    log_debug(LogMessage("📖 从配置加载长截图参数: 引擎={engine}, 顶部忽略={ignore_top_pixels}px",
                         {{"engine", engine}, {"ignore_top_pixels", ignore_top}}),
              kScrollLogTag);
    configure_stitching(engine, false, std::nullopt, ignore_top);
}

} // namespace

ScrollStitchDriver::ScrollStitchDriver(ScrollContext& context, ScrollPreviewCard& preview)
    : context_(context), preview_(preview)
{
    load_stitch_settings(context_.settings);
    const StitchConfig config = stitch_config();
    // A side margin of 0 counts as not set: the default 0 becomes 20, while 35 stays 35.
    auto* stitcher = new IncrementalStitcher(ui_px(kPreviewWidth), config.side_margin == 0 ? 20 : config.side_margin,
                                             config.ignore_top_pixels, &context_.window);
    context_.stitcher = stitcher;
    // Queued, so the handler runs from the window's event loop and not inside the emit; an answer
    // can therefore arrive after a shutdown or a change of revision, which the handlers check. The
    // lambda holds this driver, which must not go before the connection does.
    QObject::connect(
        stitcher, &IncrementalStitcher::frame_done, &context_.window,
        [this](const FrameResult& result) { on_frame_done(result); }, Qt::QueuedConnection);
    QObject::connect(
        stitcher, &IncrementalStitcher::crop_done, &context_.window,
        [this](const FrameResult& result) { on_crop_done(result); }, Qt::QueuedConnection);
}

void ScrollStitchDriver::on_frame_done(const FrameResult& result)
{
    if (context_.stitcher == nullptr || result.revision != context_.revision)
        return;
    // A failed frame closes both edges to dragging, whatever it reports; an ok frame that is only
    // at the top opens the start alone.
    context_.can_extend_start = result.ok && result.at_top;
    context_.can_extend_end = result.ok && result.at_bottom;
    ScrollPreviewCard& preview = preview_;
    if (result.ok) {
        if (result.output_size)
            context_.toolbar->set_size_text(result.output_size->first, result.output_size->second);
        log_debug(LogMessage("📸 第 {screenshot_count} 张 → 拼接结果: {w}x{h}",
                             {{"screenshot_count", result.id}, {"w", result.width}, {"h", result.height}}),
                  kScrollLogTag);
        last_stitch_failed_ = false;
        preview.stitched(result.id);
    } else if (result.error) {
        log_info(LogMessage("[WARN] 第 {screenshot_count} 张拼接出错: {e}",
                            {{"screenshot_count", result.id}, {"e", *result.error}}),
                 kScrollLogTag);
        last_stitch_failed_ = true;
        // The count drops by the failed frame, 3 to 2, but not below 0.
        context_.frame_count = std::max(0, context_.frame_count - 1);
        preview.show_hint(tr("Stitching failed", "ScrollCaptureWindow"));
    } else {
        // Only the first miss in a row is logged; the flag falls with the next joined frame. An
        // error sets it too, so a miss right after one is not logged.
        if (!last_stitch_failed_)
            log_debug(LogMessage("[WARN] 第 {screenshot_count} 张拼接失败，未找到重叠区域",
                                 {{"screenshot_count", result.id}}),
                      kScrollLogTag);
        last_stitch_failed_ = true;
        context_.frame_count = std::max(0, context_.frame_count - 1);
        preview.hint_soon(tr("Couldn't join. Scroll back a little.", "ScrollCaptureWindow"));
    }
    after_result(result);
}

void ScrollStitchDriver::on_crop_done(const FrameResult& result)
{
    if (context_.stitcher == nullptr || result.revision != context_.revision)
        return;
    // A failed crop leaves the edges, the size text and the preview as they were, and the scroller
    // is not told.
    if (!result.ok) {
        log_info(LogMessage("[WARN] 裁剪出错: {e}", {{"e", result.error.value_or(QStringLiteral("None"))}}),
                 kScrollLogTag);
        return;
    }
    context_.can_extend_start = result.at_top;
    context_.can_extend_end = result.at_bottom;
    log_debug(LogMessage("✂️ 裁剪后: {w}x{h}", {{"w", result.width}, {"h", result.height}}), kScrollLogTag);
    if (result.output_size)
        context_.toolbar->set_size_text(result.output_size->first, result.output_size->second);
    after_result(result);
}

void ScrollStitchDriver::after_result(const FrameResult& result)
{
    preview_.take(result);
    // Called once the card has the answer, and for failed frames too; the scroller must be in the
    // context before the first answer arrives.
    context_.scroller->on_frame_result(result);
}

// Needs a live stitcher, so it has to come before shutdown(). The engine, the ignored rows and the
// side margin keep their values; verbose is switched on.
void ScrollStitchDriver::restart_for_direction()
{
    const bool horizontal = context_.horizontal();
    const StitchConfig config = stitch_config();
    configure_stitching(config.engine, true, std::nullopt, config.ignore_top_pixels);
    log_debug(LogMessage(horizontal ? "[OK] 拼接引擎已重新配置: 横向截图（图片旋转90度+竖向拼接）"
                                    : "[OK] 拼接引擎已重新配置: 竖向截图（竖向拼接）"),
              kScrollLogTag);
    context_.stitcher->restart();
}

void ScrollStitchDriver::crop(const QString& side)
{
    if (context_.stitcher == nullptr)
        return;
    context_.frame.stop_and_capture();
    context_.stitcher->crop(side);
}

void ScrollStitchDriver::shutdown()
{
    // A reference, so that the null at the end reaches the context and answers still queued are
    // dropped by the handlers; a second call returns at once.
    IncrementalStitcher*& stitcher = context_.stitcher;
    if (stitcher == nullptr)
        return;
    stitcher->shutdown();
    stitcher->deleteLater();
    stitcher = nullptr;
}

} // namespace velqa
