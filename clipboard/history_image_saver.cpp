#include "clipboard/history_image_saver.h"

#include "clipboard/clipboard_manager.h"
#include "save/image_format.h"
#include "save/image_writing.h"
#include "save/save_image_dialog.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace velqa::clipboard {

namespace {

const char* const kHistoryImageContext = "ClipboardWindow";

QString saver_text(const char* source)
{
    return velqa::tr(source, kHistoryImageContext);
}

void show_failure(QWidget* parent, const char* message)
{
    StandardDialog::showMessage(parent, saver_text("Save Failed"), saver_text(message));
}

bool is_image_item(const std::optional<ClipboardItem>& item)
{
    return item && item->content_type == ContentKind::Image && item->image_id && !item->image_id->isEmpty();
}

} // namespace

const char* const kSaveImageFilter =
    "PNG Image (*.png);;JPEG Image (*.jpg *.jpeg);;Bitmap Image (*.bmp);;WebP Image (*.webp);;PDF (*.pdf)";

QImage load_item_image(ClipboardManager& manager, const std::optional<ClipboardItem>& item)
{
    if (!is_image_item(item))
        return {};
    const std::optional<QByteArray> bytes = manager.image_bytes(*item->image_id);
    QImage image;
    if (bytes && !bytes->isEmpty())
        image.loadFromData(*bytes);
    return image;
}

QString proposed_image_base_name(const ClipboardItem& item)
{
    return QStringLiteral("clipboard_image_%1")
        .arg(item.created_at.isValid() ? item.created_at.toString(QStringLiteral("yyyyMMdd_HHmmss"))
                                       : QString::number(item.id));
}

QString file_suffix(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype last_dot = name.lastIndexOf(QLatin1Char('.'));
    qsizetype leading_dots = 0;
    while (leading_dots < name.size() && name[leading_dots] == QLatin1Char('.'))
        ++leading_dots;
    if (last_dot < 0 || last_dot < leading_dots)
        return {};
    return name.mid(last_dot);
}

QString image_format_for_save(const QString& path, const QString& selected_filter)
{
    const QString suffix = file_suffix(path);
    if (!suffix.isEmpty())
        return suffix.mid(1).toUpper();
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(selected_filter);
    return match.hasMatch() ? match.captured(1).toUpper() : QStringLiteral("PNG");
}

void save_item_image_as(QWidget* parent, ClipboardManager& manager, const std::optional<ClipboardItem>& item)
{
    if (!is_image_item(item))
        return;
    const QImage image = load_item_image(manager, item);
    if (image.isNull()) {
        show_failure(parent, "Image data is unavailable.");
        return;
    }
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    const QString base_name = proposed_image_base_name(*item);
    // The program's own dialog writes the file itself; only its way out to the system dialog
    // goes on here.
    if (use_modern_save_dialog(settings) &&
        exec_save_image_dialog(parent, image, base_name, settings).status != SaveDialogStatus::UseClassic)
        return;
    const auto [chosen, filter] = get_save_file_name(parent, saver_text("Save as"), base_name + QStringLiteral(".png"),
                                                     QString::fromLatin1(kSaveImageFilter));
    if (chosen.isEmpty())
        return;
    const QString format = image_format_for_save(chosen, filter);
    const QString path = file_suffix(chosen).isEmpty() ? chosen + QLatin1Char('.') + format.toLower() : chosen;
    if (!write_image_file(image, path, format, save_options_from_settings(*settings)))
        show_failure(parent, "Failed to save image.");
}

} // namespace velqa::clipboard
