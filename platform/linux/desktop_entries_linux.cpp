// Desktop entries as the freedesktop.org Desktop Entry files the session reads: the value
// escapes (\s \n \t \r \\) and the Exec quoting (double quotes, backslash before " ` $ \,
// "%%" for a literal percent) are applied in both directions, so any program path survives a
// round trip and the files pass desktop-file-validate.
#include "platform/base/desktop_entries.h"

#include "platform/base/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

namespace velqa::platform {

namespace {

const QString kGroup = QStringLiteral("[Desktop Entry]");

void set_error(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString escape_value(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescape_value(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += next;
        }
    }
    return out;
}

// One quoted Exec argument (before the value escapes).
QString quote_exec_argument(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    out += '"';
    return out;
}

// The arguments of an Exec value (after the value escapes); field codes such as %f are dropped.
QStringList split_exec(const QString& exec)
{
    QStringList arguments;
    QString current;
    bool in_argument = false;
    bool quoted = false;
    bool field_code_only = false;
    auto finish = [&] {
        if (in_argument && !field_code_only)
            arguments << current;
        current.clear();
        in_argument = quoted = field_code_only = false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size()) {
                current += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
                current += '%';
                ++i;
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            finish();
            continue;
        }
        if (!in_argument)
            field_code_only = (c == '%' && i + 1 < exec.size() && exec[i + 1] != '%');
        in_argument = true;
        if (c == '"') {
            quoted = true;
            field_code_only = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            if (exec[++i] == '%')
                current += '%';
        } else {
            current += c;
        }
    }
    finish();
    return arguments;
}

// The lines of one entry file, edited in place so that keys the program does not know survive.
struct EntryFile {
    QStringList lines;

    bool load(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        lines = QString::fromUtf8(file.readAll()).split('\n');
        return true;
    }

    // Index range of the main group's lines after its header: [begin, end).
    std::pair<qsizetype, qsizetype> group_range() const
    {
        qsizetype begin = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = lines[i].trimmed();
            if (begin < 0 && line == kGroup) {
                begin = i + 1;
            } else if (begin >= 0 && line.startsWith('[')) {
                return {begin, i};
            }
        }
        return {begin, begin < 0 ? -1 : lines.size()};
    }

    bool has_group() const { return group_range().first >= 0; }

    qsizetype find(const QString& key) const
    {
        const auto [begin, end] = group_range();
        for (qsizetype i = begin; begin >= 0 && i < end; ++i) {
            const QString& line = lines[i];
            const qsizetype eq = line.indexOf('=');
            if (eq > 0 && line.left(eq).trimmed() == key)
                return i;
        }
        return -1;
    }

    QString value(const QString& key) const
    {
        const qsizetype i = find(key);
        if (i < 0)
            return {};
        const QString& line = lines[i];
        return unescape_value(line.mid(line.indexOf('=') + 1).trimmed());
    }

    void set(const QString& key, const QString& value)
    {
        const QString line = key + '=' + escape_value(value);
        const qsizetype i = find(key);
        if (i >= 0) {
            lines[i] = line;
            return;
        }
        auto [begin, end] = group_range();
        if (begin < 0) {
            lines.prepend(kGroup);
            begin = end = 1;
        }
        // Keep the new key beside the group's others, before any trailing blank lines.
        while (end > begin && lines[end - 1].trimmed().isEmpty())
            --end;
        lines.insert(end, line);
    }

    bool save(const QString& path, QString* error) const
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            set_error(error,
                      QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
            return false;
        }
        QSaveFile file(path);
        QString text = lines.join('\n');
        if (!text.endsWith('\n'))
            text += '\n';
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
            set_error(error, file.errorString());
            return false;
        }
        return true;
    }
};

EntryFile new_application_entry(const QString& name, const QString& program)
{
    EntryFile entry;
    entry.lines = {kGroup, QStringLiteral("Type=Application"), QStringLiteral("Version=1.0")};
    entry.set(QStringLiteral("Name"), name);
    // Exec holds quoting of its own; the value escapes then double its backslashes.
    entry.lines << QStringLiteral("Exec=") + escape_value(quote_exec_argument(program));
    return entry;
}

QString autostart_path(const QString& name)
{
    return QDir(autostart_dir()).filePath(name + QStringLiteral(".desktop"));
}

} // namespace

QString autostart_dir()
{
    return QDir(roaming_app_data_dir()).filePath(QStringLiteral("autostart"));
}

QString applications_dir()
{
    return QDir(local_app_data_dir()).filePath(QStringLiteral("applications"));
}

QString shortcut_suffix()
{
    return QStringLiteral(".desktop");
}

std::optional<AutostartEntry> read_autostart_entry(const QString& name)
{
    EntryFile entry;
    if (!entry.load(autostart_path(name)) || !entry.has_group())
        return std::nullopt;
    if (entry.value(QStringLiteral("Type")) != QLatin1String("Application"))
        return std::nullopt;
    const QStringList arguments = split_exec(entry.value(QStringLiteral("Exec")));
    if (arguments.isEmpty())
        return std::nullopt;
    AutostartEntry result;
    result.program = arguments.first();
    result.command = '"' + arguments.first() + '"';
    for (qsizetype i = 1; i < arguments.size(); ++i)
        result.command += ' ' + arguments[i];
    result.turned_off = entry.value(QStringLiteral("Hidden")) == QLatin1String("true") ||
                        entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false");
    return result;
}

EntryResult write_autostart_entry(const QString& name, const QString& program, QString* error)
{
    EntryFile entry = new_application_entry(name, program);
    entry.set(QStringLiteral("X-GNOME-Autostart-enabled"), QStringLiteral("true"));
    return entry.save(autostart_path(name), error) ? EntryResult::done : EntryResult::failed;
}

EntryResult remove_autostart_entry(const QString& name, QString* error)
{
    const QString path = autostart_path(name);
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink())
        return EntryResult::not_found;
    QFile file(path);
    if (file.remove())
        return EntryResult::done;
    set_error(error, file.errorString());
    return EntryResult::failed;
}

EntryResult set_autostart_entry_turned_off(const QString& name, bool turned_off, QString* error)
{
    const QString path = autostart_path(name);
    EntryFile entry;
    if (!entry.load(path) || !entry.has_group())
        return EntryResult::not_found;
    entry.set(QStringLiteral("Hidden"), turned_off ? QStringLiteral("true") : QStringLiteral("false"));
    entry.set(QStringLiteral("X-GNOME-Autostart-enabled"),
              turned_off ? QStringLiteral("false") : QStringLiteral("true"));
    return entry.save(path, error) ? EntryResult::done : EntryResult::failed;
}

ShortcutFile read_shortcut_file(const QString& path)
{
    ShortcutFile result;
    EntryFile entry;
    if (!entry.load(path) || !entry.has_group())
        return result;
    const QStringList arguments = split_exec(entry.value(QStringLiteral("Exec")));
    if (!arguments.isEmpty())
        result.target = arguments.first();
    result.app_id = entry.value(QStringLiteral("X-Velqa-AppID"));
    return result;
}

bool write_shortcut_file(const QString& path, const QString& target, const QString& app_id, QString* error)
{
    EntryFile entry = new_application_entry(QFileInfo(path).completeBaseName(), target);
    entry.set(QStringLiteral("Path"), QFileInfo(target).absolutePath());
    entry.set(QStringLiteral("X-Velqa-AppID"), app_id);
    // The program's icon by theme name; the program installs it into the user's icon theme.
    entry.set(QStringLiteral("Icon"), QStringLiteral("velqa"));
    return entry.save(path, error);
}

} // namespace velqa::platform
