#include "app/explorer_menu.h"

#include "core/logger.h"
#include "platform/base/file_manager_verbs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velqa {

namespace {

const QString EXPLORER_MENU_LOG_TAG = QStringLiteral("ExplorerMenu");

bool has_suffix(const QString& suffix, bool text)
{
    const QString lower = suffix.toLower();
    for (const FileTypeRow& row : EXPLORER_FILE_TYPES) {
        if (row.text == text && lower == QLatin1String(row.suffix))
            return true;
    }
    return false;
}

QStringList suffixes_of(ExplorerMenuMode mode)
{
    QStringList suffixes;
    for (const FileTypeRow& row : EXPLORER_FILE_TYPES) {
        if (!row.text || mode == ExplorerMenuMode::ImagesText)
            suffixes.append(QLatin1Char('.') + QLatin1String(row.suffix));
    }
    return suffixes;
}

// The file name of a path in either separator style (the program's own path may be a Windows one).
QString file_name_of(const QString& path)
{
    return path.mid(std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')) + 1);
}

} // namespace

const FileTypeRow EXPLORER_FILE_TYPES[22] = {
    {"png", "image/png", false},         {"jpg", "image/jpeg", false},     {"jpeg", "image/jpeg", false},
    {"jpe", "image/jpeg", false},        {"jfif", "image/jpeg", false},    {"bmp", "image/bmp", false},
    {"dib", "image/bmp", false},         {"gif", "image/gif", false},      {"webp", "image/webp", false},
    {"tif", "image/tiff", false},        {"tiff", "image/tiff", false},    {"ico", "image/vnd.microsoft.icon", false},
    {"svg", "image/svg+xml", false},     {"txt", "text/plain", true},      {"md", "text/markdown", true},
    {"markdown", "text/markdown", true}, {"log", "text/x-log", true},      {"csv", "text/csv", true},
    {"json", "application/json", true},  {"xml", "application/xml", true}, {"html", "text/html", true},
    {"htm", "text/html", true},
};

bool is_image_suffix(const QString& suffix)
{
    return has_suffix(suffix, false);
}
bool is_text_suffix(const QString& suffix)
{
    return has_suffix(suffix, true);
}

ExplorerMenuMode explorer_menu_mode_from_name(const QString& name)
{
    if (name == QLatin1String("images"))
        return ExplorerMenuMode::Images;
    if (name == QLatin1String("images_text"))
        return ExplorerMenuMode::ImagesText;
    return ExplorerMenuMode::Off;
}

QString explorer_menu_mode_name(ExplorerMenuMode mode)
{
    switch (mode) {
    case ExplorerMenuMode::Images:
        return QStringLiteral("images");
    case ExplorerMenuMode::ImagesText:
        return QStringLiteral("images_text");
    case ExplorerMenuMode::Off:
        break;
    }
    return QStringLiteral("off");
}

QString explorer_verb_name(const QString& executable)
{
    const QString file_name = file_name_of(executable);
    const qsizetype dot = file_name.lastIndexOf(u'.');
    const QString base = (dot > 0 ? file_name.left(dot) : file_name).toLower();
    QString safe;
    for (const QChar c : base) // an entry name allows letters, digits, "-" and "_" between dots
        safe += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' || c == u'_' ? c : u'_';
    return QStringLiteral("velqa.%1.Pin").arg(safe);
}

QStringList explorer_mime_types(ExplorerMenuMode mode)
{
    QStringList types;
    if (mode == ExplorerMenuMode::Off)
        return types;
    for (const FileTypeRow& row : EXPLORER_FILE_TYPES) {
        const QString type = QLatin1String(row.mime_type);
        if ((!row.text || mode == ExplorerMenuMode::ImagesText) && !types.contains(type))
            types.append(type);
    }
    return types;
}

bool apply_explorer_menu(const ExplorerMenuConfig& config)
{
    const QString id = explorer_verb_name(config.executable);
    QString error;
    platform::VerbChange change;
    if (config.mode == ExplorerMenuMode::Off)
        change = platform::remove_file_manager_verb(id, &error);
    else
        change = platform::install_file_manager_verb(
            {id, config.label, config.executable, explorer_mime_types(config.mode)}, &error);
    if (change == platform::VerbChange::failed) {
        log_warning(
            {"无法写入资源管理器右键菜单项: {ext}", {{"ext", suffixes_of(config.mode).join(QStringLiteral(", "))}}},
            EXPLORER_MENU_LOG_TAG);
        return false;
    }
    if (change == platform::VerbChange::unchanged)
        return false;
    log_info({"资源管理器右键菜单已更新 (模式 {mode})", {{"mode", explorer_menu_mode_name(config.mode)}}},
             EXPLORER_MENU_LOG_TAG);
    return true;
}

void refresh_explorer_menu(const QString& setting)
{
    ExplorerMenuConfig config;
    config.mode = explorer_menu_mode_from_name(setting);
    config.label = QCoreApplication::translate("ExplorerMenu", "Pin to Screen with velqa");
    config.executable = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    apply_explorer_menu(config);
}

QByteArray explorer_menu_preferences(const ExplorerMenuConfig& config)
{
    QString label = config.label;
    label.replace(u'\r', u' ').replace(u'\n', u' ');
    return (explorer_menu_mode_name(config.mode) + u'\n' + label + u'\n' + file_name_of(config.executable) + u'\n')
        .toUtf8();
}

bool write_explorer_menu_preferences(const ExplorerMenuConfig& config, const QString& path)
{
    const QByteArray bytes = explorer_menu_preferences(config);
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return true;
    current.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace velqa
