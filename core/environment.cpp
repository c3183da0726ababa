#include "core/environment.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "platform/base/desktop_entries.h"
#include "platform/base/font_families.h"
#include "platform/base/user_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>

#include <atomic>

namespace velqa {

namespace {

const LogMessage kAutostartContext{"设置开机自启"};

QString environment_native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Windows compares these paths ignoring case; here two names that differ in case are two files.
bool same_path(const QString& a, const QString& b)
{
    return environment_native(a).compare(environment_native(b), Qt::CaseSensitive) == 0;
}

// Font families are compared through their installed counterparts, so that a family the font
// system reports (say "Noto Sans CJK SC") matches the program's name for it ("Microsoft YaHei UI").
bool same_family(const QString& a, const QString& b)
{
    return a == b || platform::installed_font_family(a) == platform::installed_font_family(b);
}

bool holds_family(const QStringList& families, const QString& family)
{
    return std::any_of(families.begin(), families.end(), [&](const QString& f) { return same_family(f, family); });
}

} // namespace

std::optional<QString> read_startup_entry()
{
    const auto entry = platform::read_autostart_entry(APP_NAME);
    if (!entry)
        return std::nullopt;
    // The desktop file gives the program unquoted already; on Linux it may even hold '"'.
    return entry->program;
}

QString program_path_of_command(const QString& command)
{
    const QString trimmed = command.trimmed();
    if (!trimmed.startsWith('"'))
        return trimmed;
    const qsizetype close = trimmed.indexOf('"', 1);
    return close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
}

void set_startup_entry(bool enable)
{
    // Under a test sandbox the entry lies in the sandbox's own autostart folder.
    if (is_packaged_app())
        return;
    QString error;
    if (enable) {
        const QString program = environment_native(QCoreApplication::applicationFilePath());
        if (platform::write_autostart_entry(APP_NAME, program, &error) != platform::EntryResult::done) {
            log_exception_text(QStringLiteral("writing the autostart entry failed: %1").arg(error), kAutostartContext,
                               true);
            return;
        }
        log_info({"已写入开机启动项: {exe_path}", {{"exe_path", '"' + program + '"'}}}, "page6");
        return;
    }
    switch (platform::remove_autostart_entry(APP_NAME, &error)) {
    case platform::EntryResult::not_found:
        return;
    case platform::EntryResult::failed:
        log_exception_text(QStringLiteral("removing the autostart entry failed: %1").arg(error), kAutostartContext,
                           true);
        return;
    case platform::EntryResult::done:
        log_info({"已删除开机启动项"}, "page6");
        return;
    }
}

bool is_startup_entry_disabled()
{
    const auto entry = platform::read_autostart_entry(APP_NAME);
    return entry && entry->turned_off;
}

void ensure_start_menu_shortcut(const QString& folder, const QString& name, const QStringList& legacy_names,
                                const QString& target, const QString& app_id)
{
    if (folder.isEmpty() || name.isEmpty())
        return;
    const QDir dir(folder);
    const QString path = dir.filePath(name + platform::shortcut_suffix());
    for (const QString& legacy : legacy_names) {
        const QString legacy_path = dir.filePath(legacy + platform::shortcut_suffix());
        if (same_path(legacy_path, path) || !QFileInfo::exists(legacy_path))
            continue;
        if (read_shortcut(legacy_path).app_id == app_id)
            QFile::remove(legacy_path);
    }
    if (QFileInfo::exists(path)) {
        const ShortcutInfo current = read_shortcut(path);
        // Only our own shortcut pointing elsewhere is rewritten; the user's own one stays.
        if (current.app_id != app_id || same_path(current.target, target))
            return;
    }
    dir.mkpath(QStringLiteral("."));
    if (!create_shortcut(path, target, app_id))
        log_warning({"无法创建开始菜单快捷方式: {path}", {{"path", environment_native(path)}}}, "Platform");
}

ShortcutInfo read_shortcut(const QString& path)
{
    const platform::ShortcutFile file = platform::read_shortcut_file(path);
    return {file.target, file.app_id};
}

bool create_shortcut(const QString& path, const QString& target, const QString& app_id)
{
    return platform::write_shortcut_file(path, environment_native(target), app_id);
}

QString start_menu_programs_dir()
{
    return platform::applications_dir();
}

QString local_app_data_dir()
{
    return QDir(platform::local_app_data_dir()).filePath(APP_NAME);
}

QString default_log_dir()
{
    return QDir(local_app_data_dir()).filePath(QStringLiteral("Logs"));
}

QString test_sandbox_variable()
{
    return platform::test_sandbox();
}

bool is_packaged_app()
{
    return false;
}

QString system_default_font_family()
{
    QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (family.isEmpty())
        family = FONT_FAMILY_CHOICES.first();
    static std::atomic_bool logged{false};
    if (!logged.exchange(true))
        log_debug({"系统默认文字字体: {family}", {{"family", family}}}, "Font");
    return family;
}

QStringList font_family_candidates()
{
    QStringList candidates = FONT_FAMILY_CHOICES;
    const QString system_family = system_default_font_family();
    if (!holds_family(candidates, system_family))
        candidates.prepend(system_family);
    return candidates;
}

QString default_font_family(const std::optional<QString>& language)
{
    static const QHash<QString, QString> families = {
        {QStringLiteral("zh"), QStringLiteral("Microsoft YaHei UI")},
        {QStringLiteral("zh_CN"), QStringLiteral("Microsoft YaHei UI")},
        {QStringLiteral("zh_TW"), QStringLiteral("Microsoft JhengHei UI")},
        {QStringLiteral("en"), QStringLiteral("Segoe UI")},
        {QStringLiteral("ja"), QStringLiteral("Yu Gothic UI")},
    };
    const auto found = families.constFind(language.value_or(current_language_code()));
    return found != families.cend() ? *found : system_default_font_family();
}

QString resolve_font_family(const QString& requested, const std::optional<QString>& language)
{
    return holds_family(font_family_candidates(), requested) ? requested : default_font_family(language);
}

QFont tool_font(const QString& family)
{
    QFont font(family);
    if (const QString installed = platform::installed_font_family(family); installed != family)
        font.setFamilies({family, installed});
    return font;
}

} // namespace velqa
