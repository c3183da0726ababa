#include "longshot/scroll_hand_over.h"

#include "core/logger.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_capture_parts.h"
#include "longshot/scroll_output.h"
#include "longshot/scroll_preview_card.h"
#include "recognition/recognition_toast.h"
#include "recognition/text_recognition_window.h"
#include "save/image_delivery.h"
#include "screenshot/capture_hand_over.h"
#include "settings/tool_settings_manager.h"
#include "translation_ui/translation_manager.h"
#include "ui/i18n.h"

#include <QPixmap>
#include <QWidget>

namespace velqa {

ScrollHandOver::ScrollHandOver(ScrollParts& parts) : parts_(parts) {}

void ScrollHandOver::pin_result()
{
    log_debug(LogMessage("钉图长截图结果..."), kScrollLogTag);
    parts_.context.frame.stop_and_capture();
    if (!parts_.context.settings) {
        log_debug(LogMessage("[ERROR] config_manager 未设置，无法创建钉图"), kScrollLogTag);
        return;
    }
    const QImage image = parts_.output->export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法钉图"), kScrollLogTag);
        return;
    }
    create_pin(image);
}

void ScrollHandOver::recognize_text()
{
    ScrollContext& context = parts_.context;
    context.frame.stop_and_capture();
    const QImage image = parts_.output->export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法识别文字"), kScrollLogTag);
        return;
    }
    context.frame.teardown();
    context.window.hide();
    if (context.settings && context.settings->ocr_copy_directly())
        start_text_recognition(image);
    else
        open_text_recognition_window(image, context.capture_rect);
    context.frame.close_finished();
}

void ScrollHandOver::translate()
{
    ToolSettingsManager* settings = parts_.context.settings;
    if (!settings || settings->screenshot_translate_mode() == QLatin1String("compare"))
        translate_result();
    else
        pin_with_overlay_translation();
}

QImage ScrollHandOver::export_for_translation()
{
    parts_.context.frame.stop_and_capture();
    const QImage image = parts_.output->export_result();
    if (image.isNull()) {
        log_debug(LogMessage("[WARN] 没有拼接结果，无法翻译"), kScrollLogTag);
        parts_.preview->show_hint(tr("Nothing to translate yet", "ScrollCaptureWindow"));
    }
    return image;
}

void ScrollHandOver::pin_with_overlay_translation()
{
    const QImage image = export_for_translation();
    if (image.isNull())
        return;
    log_debug(
        LogMessage("🌐 长截图钉出后覆盖翻译: {width}x{height}", {{"width", image.width()}, {"height", image.height()}}),
        kScrollLogTag);
    create_pin(image, true);
}

void ScrollHandOver::translate_result()
{
    const QImage image = export_for_translation();
    if (image.isNull())
        return;
    ScrollContext& context = parts_.context;
    const QVariantMap options = context.settings ? context.settings->translation_options() : QVariantMap();
    context.frame.teardown();
    context.window.hide();
    TranslationManager::instance()->translate_image(QPixmap::fromImage(image), options);
    context.frame.close_finished();
}

bool ScrollHandOver::create_pin(const QImage& image, bool translate_in_place)
{
    ScrollContext& context = parts_.context;
    // Centred on the captured area, even where that lies off-screen.
    const QRect area = context.capture_rect;
    const QPoint position((area.left() + area.right()) / 2 - image.width() / 2,
                          (area.top() + area.bottom()) / 2 - image.height() / 2);
    PinHandOver pin;
    pin.image = image;
    pin.position = position;
    pin.translate_in_place = translate_in_place;
    if (!hand_over_pin(pin)) {
        log_debug(LogMessage("[ERROR] 创建钉图失败: {e}", {{"e", QStringLiteral("no pin receiver")}}), kScrollLogTag);
        return false;
    }
    log_debug(LogMessage("钉图已创建，位置: ({pin_x}, {pin_y})", {{"pin_x", position.x()}, {"pin_y", position.y()}}),
              kScrollLogTag);
    context.frame.teardown();
    context.window.hide();
    // Not copied; saved only when the settings save pins.
    deliver_capture(image, context.settings, false, QStringLiteral("pin"));
    context.frame.close_finished();
    return true;
}

} // namespace velqa
