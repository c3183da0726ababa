// The folder rows, and the small routines that re-read outside state or derive a card's text.
#include "settings_dialog/settings_dialog.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "input/inapp_binding_text.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace velqa {

namespace {

// Compared with `>=`: a delay of 1999 ms still gets a precise timer, 2000 ms a coarse one.
constexpr int kCoarseTimerFromMs = 2000;

// Writes a value where its path lives: the machine-bound store or the settings file.
void store_at(ToolSettingsManager* settings, const char* path, const QVariant& value)
{
    settings->store_value(QString::fromLatin1(path), value);
}

} // namespace

ImportedStore::~ImportedStore()
{
    manager.reset();
    store.reset();
}

// Text after the prefix becomes the second member: "ppocr_rust:abc" gives "ppocr_rust" and "abc".
// With nothing after the colon that member holds an empty string, which differs from the `nullopt`
// returned for text without the prefix.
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
    // The "manage_models" entry is not an engine value, so while it is the current one the answer
    // comes from the combo's `selected` property.
    if (combo->currentData(Qt::UserRole).toString() == QLatin1String("manage_models"))
        return combo->property("selected").toString();
    return combo->currentData(Qt::UserRole).toString();
}

// Only the label's text is set here; nothing is written to the store directly. `open_save_folder`
// reads the store, so it opens a newly picked folder only once that has been saved.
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
    // The result of `mkpath` is not needed: the check below covers a failed creation as well as a
    // path that names a file.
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
    // Checked on both passes, since the delayed call comes back through this method with 0 and the
    // label may not exist at either time.
    if (!has_named_control(QStringLiteral("_clipboard_size_label")))
        return;
    if (delay_ms <= 0) {
        if (clipboard_size_refresh)
            clipboard_size_refresh();
        return;
    }
    const Qt::TimerType type = delay_ms >= kCoarseTimerFromMs ? Qt::CoarseTimer : Qt::PreciseTimer;
    // With `this` as context the timer's call is dropped if the dialog is destroyed before it
    // fires.
    QTimer::singleShot(delay_ms, type, this, [this] { schedule_clipboard_size_refresh(0); });
}

} // namespace velqa
