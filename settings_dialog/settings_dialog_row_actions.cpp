// What a few rows do beyond their value: the save folder's pick and open buttons, the clipboard
// size's timed refresh, and the OCR engine choice read from its combo box.
#include "settings_dialog/settings_dialog.h"

#include "settings/tool_settings_manager.h"
#include "ui/kit/standard_dialog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

namespace velqa {

namespace {

constexpr int kCoarseTimerFromMs = 2000;

} // namespace

OcrEngineChoice parse_ocr_engine_choice(const QString& text)
{
    static const QString prefix = QStringLiteral("ppocr_rust:");
    if (text.startsWith(prefix))
        return {QStringLiteral("ppocr_rust"), text.mid(prefix.size())};
    return {text, std::nullopt};
}

QString ocr_engine_combo_value(const QComboBox* combo)
{
    if (!combo)
        return {};
    if (combo->currentData(Qt::UserRole).toString() == QLatin1String("manage_models"))
        return combo->property("selected").toString();
    return combo->currentData(Qt::UserRole).toString();
}

void SettingsDialog::pick_save_folder()
{
    const QString folder =
        get_existing_directory(this, settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Select Screenshot Save Folder")),
                               settings->screenshot_save_path());
    if (folder.isEmpty())
        return;
    if (auto* label = qobject_cast<QWidget*>(named_control(QStringLiteral("save_path_lbl"))))
        set_control_text(label, QDir::toNativeSeparators(folder));
}

namespace {

// The folder is made first; the file manager is asked only for a real directory.
void open_folder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    if (QFileInfo(folder).isDir())
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

void SettingsDialog::open_save_folder()
{
    open_folder(settings->screenshot_save_path());
}

void SettingsDialog::schedule_clipboard_size_refresh(int delay_ms)
{
    if (!has_named_control(QStringLiteral("_clipboard_size_label")))
        return;
    if (delay_ms <= 0) {
        if (clipboard_size_refresh)
            clipboard_size_refresh();
        return;
    }
    const Qt::TimerType type = delay_ms >= kCoarseTimerFromMs ? Qt::CoarseTimer : Qt::PreciseTimer;
    QTimer::singleShot(delay_ms, type, this, [this] { schedule_clipboard_size_refresh(0); });
}

} // namespace velqa
