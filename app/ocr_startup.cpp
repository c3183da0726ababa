/*
 * The settings are applied before the preload, which then warms up the engine chosen there; both
 * jobs report their outcome only through the log.
 */
#include "app/ocr_startup.h"

#include "core/logger.h"
#include "ocr/embedded_runtime.h"
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "settings/tool_settings_manager.h"

#include <QDir>

namespace velqa {

namespace {

const QString OCR_STARTUP_TAG = QStringLiteral("OCR");

} // namespace

bool carries_onnx_runtime()
{
    return embedded_onnx_runtime_size() != 0;
}

void apply_ocr_settings(const ToolSettingsManager& settings)
{
    // Leftovers of interrupted downloads and imports go before any engine is prepared.
    clean_model_staging();
    set_ppocr_model(settings.ppocr_model());
    set_ocr_engine(settings.ocr_engine());
    // With the setting off, zero is passed in place of IDLE_RELEASE_TIME.
    OCRManager::instance().set_release_when_idle(settings.ocr_release_when_idle() ? OCRManager::IDLE_RELEASE_TIME
                                                                                  : std::chrono::milliseconds(0));
}

void place_carried_runtime_job()
{
    QString path, error;
    // path is read only after a placement and error only after a failure; any other result passes
    // without a log line.
    switch (place_embedded_onnx_runtime(&path, &error)) {
    case RUNTIME_PLACED:
        log_info({"已把内置的 ONNX Runtime 放到 {path}", {{"path", QDir::toNativeSeparators(path)}}}, OCR_STARTUP_TAG);
        break;
    case RUNTIME_PLACE_FAILED:
        log_warning({"无法放置内置的 ONNX Runtime: {error}", {{"error", error}}}, OCR_STARTUP_TAG);
        break;
    default:
        break;
    }
}

void preload_ocr_job()
{
    try {
        // Checked before the warm-up, so that a build without OCR leaves a debug line and no
        // warning.
        if (!OCRManager::engine_available()) {
            log_debug("OCR 模块不可用（无OCR版本）", OCR_STARTUP_TAG);
            return;
        }
        if (warm_up_ocr({}))
            log_info("OCR 预加载成功", OCR_STARTUP_TAG);
        else
            log_warning("OCR 引擎预加载失败", OCR_STARTUP_TAG);
    } catch (const std::exception& e) {
        // The warm-up can fail by returning false or by throwing; a std::exception ends here and
        // does not leave the job.
        log_warning({"OCR 预加载失败: {e}", {{"e", exception_text(e)}}}, OCR_STARTUP_TAG);
    }
}

} // namespace velqa
