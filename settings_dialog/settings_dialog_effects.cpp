// The conflict check that refuses a new mouse-shortcut clash, the folder rows, and the
// small routines that re-read outside state or derive a card's text.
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

void SettingsDialog::put_back_shortcut_edits(const std::vector<std::pair<QString, QString>>& mouse_edits,
                                             const std::vector<std::pair<QString, QString>>& inapp_edits, bool stored)
{
    ++loading_depth;
    struct Lower {
        int& depth;
        ~Lower() { --depth; }
    } lower{loading_depth};
    if (stored) {
        QSet<QString> keys;
        for (const auto& [key, text] : mouse_edits)
            keys.insert(key);
        load_bound_controls(false, QString(), keys);
    } else {
        for (const auto& [key, text] : mouse_edits) {
            if (auto* editor = qobject_cast<MouseBindingEditor*>(bound_widget(key)))
                editor->set_binding(text);
        }
    }
    for (const auto& [id, text] : inapp_edits) {
        QLineEdit* editor = inapp_editor(id);
        if (!editor)
            continue;
        editor->setText(stored ? inapp_editor_text(id, settings->inapp_shortcut(id)) : text);
    }
}

void SettingsDialog::check_shortcut_conflicts(QSet<QString>& changed)
{
    std::vector<std::pair<QString, QString>> mouse_edits;
    for (const QString& name : std::as_const(changed)) {
        if (!is_mouse_binding_key(name))
            continue;
        if (auto* editor = qobject_cast<MouseBindingEditor*>(bound_widget(name)))
            mouse_edits.emplace_back(name, editor->binding());
    }
    std::vector<std::pair<QString, QString>> inapp_edits;
    for (const InAppEditor& entry : inapp_editors) {
        if (entry.editor && changed.contains(QStringLiteral("inapp_") + entry.id) &&
            is_middle_click_binding(entry.editor->text()))
            inapp_edits.emplace_back(entry.id, entry.editor->text());
    }
    if ((mouse_edits.empty() && inapp_edits.empty()) || !collect_shortcut_conflicts)
        return;
    const std::vector<ShortcutConflict> edited = collect_shortcut_conflicts();
    if (edited.empty())
        return;
    put_back_shortcut_edits(mouse_edits, inapp_edits, true);
    const std::vector<ShortcutConflict> before = collect_shortcut_conflicts();
    const bool nothing_new = std::all_of(edited.begin(), edited.end(), [&before](const ShortcutConflict& conflict) {
        return std::find(before.begin(), before.end(), conflict) != before.end();
    });
    if (nothing_new) {
        put_back_shortcut_edits(mouse_edits, inapp_edits, false);
        return;
    }
    for (const auto& [key, text] : mouse_edits)
        changed.remove(key);
    for (const auto& [id, text] : inapp_edits)
        changed.remove(QStringLiteral("inapp_") + id);
    const QString title = settings_tr(QT_TRANSLATE_NOOP("SettingsDialog", "Shortcut Conflict"));
    const QString text = shortcut_conflict_message ? shortcut_conflict_message(edited) : QString();
    // A save on hiding or deleting the window cannot hold a question on it: the message then
    // stands on its own.
    if (isVisible())
        StandardDialog::showMessage(this, title, text);
    else if (auto* box = StandardDialog::showNonModal(nullptr, title, text, false))
        box->setAttribute(Qt::WA_DeleteOnClose);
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
