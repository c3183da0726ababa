#include "clipboard/paste/selection_paste.h"

#include "core/logger.h"
#include "platform/clipboard.h"
#include "platform/integration.h"
#include "ui/i18n.h"
#include "ui/kit/toast.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace velqa::clipboard {

namespace {

const QString kSelectionPasteTag = QStringLiteral("Clipboard");
// The clipboard is this process's own in all but rare cases: its reads are quick.
constexpr auto kReadLimit = std::chrono::seconds(2);
constexpr std::size_t kLargestText = 64u << 20;

std::vector<std::uint8_t> bytes_of(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// UTF-8 under every text target a terminal asks for; Latin-1 (STRING) only when that holds the
// text whole, as a reader of STRING takes its bytes as Latin-1.
std::vector<platform::ClipboardTarget> text_targets(const QString& text)
{
    const std::vector<std::uint8_t> utf8 = bytes_of(text.toUtf8());
    std::vector<platform::ClipboardTarget> targets = {
        {"UTF8_STRING", utf8}, {"text/plain;charset=utf-8", utf8}, {"text/plain", utf8}};
    const QByteArray latin1 = text.toLatin1();
    if (QString::fromLatin1(latin1) == text)
        targets.push_back({"STRING", bytes_of(latin1)});
    return targets;
}

void tell_nothing_pasted(const LogMessage& reason, const QString& word)
{
    log_info(reason, kSelectionPasteTag);
    show_toast(word);
}

void tell_control_characters_refused()
{
    tell_nothing_pasted(LogMessage("要粘贴的内容含有终端会执行的控制字符，不粘贴"),
                        velqa::tr("Text with control characters: nothing was pasted", "ClipboardWindow"));
}

void tell_only_text_taken(const LogMessage& reason)
{
    tell_nothing_pasted(reason, velqa::tr("This window takes only text: nothing was pasted", "ClipboardWindow"));
}

// C0, DEL and C1: what a terminal or its line discipline may act on rather than show.
bool is_control(char32_t point)
{
    return point < 0x20 || (point >= 0x7F && point <= 0x9F);
}

bool is_text_control(char32_t point)
{
    return is_control(point) && point != U'\t' && point != U'\n';
}

bool holds(const QString& text, bool (*test)(char32_t))
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(), [test](uint point) { return test(char32_t(point)); });
}

// The characters $'...' does not take as they stand: the control characters, its own quote and
// escape, and the history mark an interactive shell would expand before the quotes are read.
bool needs_octal(char32_t point)
{
    return is_control(point) || point == U'\'' || point == U'\\' || point == U'!';
}

QString ansi_c_quoted(const QString& path)
{
    QString quoted = QStringLiteral("$'");
    for (const uint point : path.toUcs4()) {
        const char32_t character = char32_t(point);
        const QString spelled = QString::fromUcs4(&character, 1);
        if (!needs_octal(character)) {
            quoted += spelled;
            continue;
        }
        for (const char byte : spelled.toUtf8())
            quoted += QLatin1Char('\\') + QStringLiteral("%1").arg(uint(uchar(byte)), 3, 8, QLatin1Char('0'));
    }
    return quoted + QLatin1Char('\'');
}

} // namespace

QString shell_quoted(const QString& path)
{
    static const QRegularExpression literal(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    if (literal.match(path).hasMatch())
        return path;
    if (holds(path, is_control))
        return ansi_c_quoted(path);
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

SelectionPaste selection_paste_text(const QMimeData* data)
{
    if (!data)
        return {};
    QStringList paths;
    QStringList spellings;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty())
            continue;
        paths.append(url.toLocalFile());
        spellings << url.toLocalFile() << url.toString() << QString::fromUtf8(url.toEncoded());
    }
    // Not hasText: it counts a file list as text, in the URLs' own spelling.
    const bool has_text = data->hasFormat(QStringLiteral("text/plain"));
    QString text = has_text ? data->text() : QString();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A lone carriage return ends a line in a terminal as much as a line feed does.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A text beside the files that only spells them out (file managers and viewers offer one)
    // gives way to the paths: line by line, or as a whole where a name holds a line end itself.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const bool text_lists_files =
        paths.join(QLatin1Char('\n')) == (text.endsWith(QLatin1Char('\n')) ? text.chopped(1) : text) ||
        std::all_of(lines.begin(), lines.end(), [&](const QString& line) {
            return line.trimmed().isEmpty() || spellings.contains(line.trimmed());
        });
    if (!paths.isEmpty() && (!has_text || text_lists_files)) {
        QStringList words;
        for (const QString& path : paths) {
            if (path.contains(QChar(0)))
                return {std::nullopt, SelectionRefusal::control_characters};
            words.append(shell_quoted(path));
        }
        return {words.join(QLatin1Char(' '))};
    }
    if (!has_text)
        return {};
    // Not a word a shell could take quoted: a Ctrl+C in it interrupts the line and what follows
    // arrives as a new command; an escape may end a bracketed paste.
    if (holds(text, is_text_control))
        return {std::nullopt, SelectionRefusal::control_characters};
    return {text};
}

namespace {

// What the clipboard offers of what a terminal takes: its text and its file list.
std::unique_ptr<QMimeData> clipboard_text_and_files(platform::Clipboard& system)
{
    auto data = std::make_unique<QMimeData>();
    const std::unique_ptr<platform::ClipboardWatch> watch = system.watch();
    if (!watch || !watch->ok())
        return data;
    const auto deadline = platform::ClipboardWatch::Deadline::clock::now() + kReadLimit;
    const std::vector<std::string> offered = watch->targets(deadline);
    const auto read = [&](const std::string& target) -> std::optional<QByteArray> {
        if (std::find(offered.begin(), offered.end(), target) == offered.end())
            return std::nullopt;
        const auto bytes = watch->read(target, kLargestText, deadline);
        if (!bytes)
            return std::nullopt;
        return QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()));
    };
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        if (const auto text = read(target)) {
            data->setText(QString::fromUtf8(*text));
            break;
        }
    }
    if (const auto uris = read("text/uri-list"))
        data->setData(QStringLiteral("text/uri-list"), *uris);
    return data;
}

} // namespace

bool hand_clipboard_to_selection()
{
    const std::shared_ptr<platform::Clipboard> system = platform::integration().clipboard();
    const SelectionPaste paste =
        system ? selection_paste_text(clipboard_text_and_files(*system).get()) : SelectionPaste{};
    if (!paste.text && paste.refusal == SelectionRefusal::control_characters) {
        tell_control_characters_refused();
        return false;
    }
    if (!paste.text) {
        tell_only_text_taken(LogMessage("剪贴板内容没有文本，只接受文本的窗口不粘贴"));
        return false;
    }
    if (!system->offer_selection(text_targets(*paste.text))) {
        tell_only_text_taken(LogMessage("选区未能设置，不按粘贴键"));
        return false;
    }
    return true;
}

bool refused_for_control_characters(const QString& text)
{
    QMimeData data;
    data.setText(text);
    const SelectionPaste paste = selection_paste_text(&data);
    if (paste.text || paste.refusal != SelectionRefusal::control_characters)
        return false;
    tell_control_characters_refused();
    return true;
}

} // namespace velqa::clipboard
