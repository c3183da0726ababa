// How a pin's content leaves it as data: the copy action by kind of pin, the animation's frame
// and file on the clipboard, saving through the program's save dialog (or the system one),
// quick saving into the save folder and uploading. The dialogs, the quick save and the upload
// are the editor's own; an animation is saved as a byte copy of its file.
#include "core/logger.h"
#include "pin/animation_file_output.h"
#include "pin/pin_animation.h"
#include "pin/pin_text_content.h"
#include "pin/pin_window.h"
#include "save/file_naming.h"
#include "save/file_reservation.h"
#include "save/image_delivery.h"
#include "save/quick_save.h"
#include "save/save_image_with_dialog.h"
#include "save/save_service.h"
#include "save/upload/upload_flow.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace velqa {

namespace {

const char* const LOG_TAG = "PinWindow";
const char* const CONTEXT = "PinWindow";
// Larger animations go to the clipboard as a file only.
constexpr qint64 CLIPBOARD_BYTES_LIMIT = 0x2000000;

void log_save(bool ok, const QString& path)
{
    const QString file_path = QDir::toNativeSeparators(path);
    if (ok)
        log_info({"保存成功: {file_path}", {{"file_path", file_path}}}, LOG_TAG);
    else
        log_error({"保存失败: {file_path}", {{"file_path", file_path}}}, LOG_TAG);
}

// A name chosen for an animation keeps the animation's extension: the bytes are copied as they
// are, so a name such as "2024.05.01 notes" gets ".gif" appended rather than becoming a format.
QString animation_target(const QString& chosen, const QString& extension)
{
    if (QFileInfo(chosen).suffix().compare(extension, Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen + QLatin1Char('.') + extension;
}

} // namespace

// The pin's copy action: the selected files, the animation file, a text pin's text, else the image.
void PinWindow::copy_content()
{
    if (closing_)
        return;
    if (copy_selected_files())
        return;
    if (animation_) {
        copy_animation();
        return;
    }
    if (text_content_) {
        if (copy_text_selection())
            return;
        copy_text_to_clipboard(text_content_->plain_text, text_content_->is_rich ? text_content_->html() : QString());
        return;
    }
    copy_image();
}

void PinWindow::copy_plain_text()
{
    if (closing_ || !text_content_)
        return;
    copy_text_to_clipboard(text_content_->plain_text, QString());
}

void PinWindow::copy_text_to_clipboard(const QString& text, const QString& html)
{
    if (text.isEmpty()) {
        show_indicator(velqa::tr("No text was recognized", CONTEXT));
        return;
    }
    if (html.isEmpty()) {
        QGuiApplication::clipboard()->setText(text);
    } else {
        auto* data = new QMimeData;
        data->setText(text);
        data->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(data);
    }
    // The length only: what a user copies stays out of the log.
    log_info({"已复制钉图文字: {count} 字符", {{"count", qint64(text.toUcs4().size())}}}, LOG_TAG);
    show_indicator(velqa::tr("Text copied", CONTEXT));
}

void PinWindow::copy_current_frame()
{
    if (closing_ || !animation_)
        return;
    deliver_image_async(animation_->current_frame(), true);
}

void PinWindow::copy_animation()
{
    if (closing_ || !animation_ || !animation_->source().file)
        return;
    const AnimationSource& source = animation_->source();
    const QString file = source.file->path();
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(make_clipboard_file_link(file))});
    QFile in(file);
    if (in.size() <= CLIPBOARD_BYTES_LIMIT && in.open(QIODevice::ReadOnly))
        mime->setData(QStringLiteral("image/") + QString::fromLatin1(source.format), in.readAll());
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    log_info({"已复制动图: {file_path}", {{"file_path", QDir::toNativeSeparators(file)}}}, LOG_TAG);
}

void PinWindow::save_image()
{
    if (closing_)
        return;
    if (animation_) {
        save_animation();
        return;
    }
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    if (!settings)
        return;
    QImage image;
    with_drawing_suspended([&] { image = current_image(); });
    const QString name = capture_file_name(*settings, FileNameKind::Pinned, QString());
    save_image_with_dialog(this, image, name, settings, velqa::tr("Save Pin Image", CONTEXT));
}

void PinWindow::save_animation()
{
    if (closing_ || !animation_ || !animation_->source().file)
        return;
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    if (!settings)
        return;
    // The file stays while this copy of its source holds it, even if the pin closes meanwhile.
    const AnimationSource source = animation_->source();
    const QString extension = QString::fromLatin1(source.format).toLower();
    QString name = QFileInfo(source.path).fileName();
    if (name.isEmpty())
        name = capture_file_name(*settings, FileNameKind::Pinned, QString()) + QLatin1Char('.') + extension;
    const QString filter = QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
    QPointer<PinWindow> self(this);
    const auto [chosen, selected] =
        get_save_file_name(this, velqa::tr("Save Animation", CONTEXT), ensure_save_directory(*settings, name), filter);
    if (chosen.isEmpty())
        return;
    const QString path = animation_target(chosen, extension);
    const bool ok = copy_file_replacing(source.file->path(), path);
    log_save(ok, path);
    if (!ok)
        StandardDialog::showMessage(self, velqa::tr("Save Failed", CONTEXT), QDir::toNativeSeparators(path));
}

void PinWindow::quick_save_image()
{
    if (closing_)
        return;
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    if (!settings)
        return;
    QuickSaveResult result;
    if (animation_ && animation_->source().file) {
        const AnimationSource& source = animation_->source();
        try {
            result.path = SaveService(settings).target_path(settings->screenshot_save_path(), QStringLiteral("pinned"),
                                                            QString(), QString::fromLatin1(source.format));
        } catch (const std::exception&) {
            result.path.clear();
        }
        // The copy takes the reserved name only once it is complete.
        result.written = !result.path.isEmpty() && copy_file_replacing(source.file->path(), result.path);
        if (!result.path.isEmpty() && !result.written)
            discard_empty_file(result.path);
    } else {
        with_drawing_suspended(
            [&] { result = velqa::quick_save_image(current_image(), *settings, QStringLiteral("pinned")); });
    }
    log_save(result.written, result.path);
    report_quick_save(result, this, CONTEXT);
}

void PinWindow::upload_image()
{
    if (closing_)
        return;
    ToolSettingsManager* settings = settings_ ? settings_ : ToolSettingsManager::instance();
    if (!settings)
        return;
    if (!upload::default_target(*settings)) {
        upload::toast_no_target();
        return;
    }
    QImage image;
    if (animation_)
        image = animation_->current_frame();
    else
        with_drawing_suspended([&] { image = current_image(); });
    upload::start_upload(image, *settings, upload::Source::Pin, {});
}

} // namespace velqa
