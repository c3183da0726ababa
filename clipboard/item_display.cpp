#include "clipboard/item_display.h"

#include "clipboard/kind_info.h"
#include "clipboard_store.h"
#include "core/logger.h"
#include "engine_common.h"
#include "ui/i18n.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace velqa::clipboard {

namespace {

constexpr qsizetype kTextTitleLength = 100;
constexpr qsizetype kOtherTitleLength = 50;

QString file_fallback_title()
{
    return velqa::tr("File", "ClipboardWindow");
}

// Logged to the file only: a malformed file record is the store's fault, not the user's.
QString file_title_failure(const QString& reason)
{
    log_exception_text(reason, "解析文件类型显示文本", true);
    return file_fallback_title();
}

// A row's content cut short goes on past what it holds, whatever the kept part's length.
QString text_title(const QString& content, bool goes_on)
{
    QString flat = content;
    flat.replace(u'\n', u' ');
    flat = flat.trimmed();
    const QString cut = left_code_points(flat, kTextTitleLength);
    return cut.size() < flat.size() || goes_on ? cut + QStringLiteral("...") : cut;
}

// True when the text was longer than n code points.
bool cut_code_points(QString& text, qsizetype n)
{
    const QString kept = left_code_points(text, n);
    if (kept.size() == text.size())
        return false;
    text = kept;
    return true;
}

// An image item holds its pixel size in square brackets; the title is the bare size.
QString image_title(const QString& content)
{
    qsizetype begin = 0;
    qsizetype end = content.size();
    const auto is_bracket = [](QChar c) { return c == u'[' || c == u']'; };
    while (begin < end && is_bracket(content.at(begin))) {
        ++begin;
    }
    while (end > begin && is_bracket(content.at(end - 1))) {
        --end;
    }
    return content.mid(begin, end - begin);
}

QString file_title(const QString& content)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        return file_title_failure(error.errorString());
    }
    if (!doc.isObject()) {
        return file_title_failure(QStringLiteral("content is not a JSON object"));
    }
    QStringList names;
    for (const QJsonValue& entry : doc.object().value(QLatin1StringView("files")).toArray()) {
        if (!entry.isString()) {
            return file_title_failure(QStringLiteral("file entry is not a string"));
        }
        names.append(visible_file_name(QFileInfo(entry.toString()).fileName()));
    }
    return names.isEmpty() ? file_fallback_title() : names.join(QStringLiteral(", "));
}

QStringList paths_of_file_item(const QString& content)
{
    QStringList paths;
    const QJsonDocument doc = QJsonDocument::fromJson(content.toUtf8());
    for (const QJsonValue& entry : doc.object().value(QLatin1StringView("files")).toArray()) {
        if (const QString path = entry.toString(); !path.isEmpty()) {
            paths.append(path);
        }
    }
    return paths;
}

QStringList paths_of_path_text(const QString& content)
{
    const std::unique_ptr<char, decltype(&engine_string_free)> listed(
        pyclipboard_item_file_paths(content.toUtf8().constData()), &engine_string_free);
    if (!listed) {
        return {};
    }
    QStringList paths;
    for (const QJsonValue& entry : QJsonDocument::fromJson(QByteArray(listed.get())).array()) {
        paths.append(entry.toString());
    }
    return paths;
}

} // namespace

QString left_code_points(const QString& text, qsizetype n)
{
    if (n <= 0) {
        return {};
    }
    qsizetype units = 0;
    for (qsizetype points = 0; points < n && units < text.size(); ++points) {
        const bool pair =
            text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return units >= text.size() ? text : text.left(units);
}

QString item_display_title(const ClipboardItem& item)
{
    if (item.title && !item.title->isEmpty()) {
        return *item.title;
    }
    if (item.content_type == ContentKind::Text) {
        // A row cut short holds exactly kRowTextLength code points of its text (its HTML may be
        // what was cut instead).
        return text_title(item.content,
                          item.content_cut && item.content.size() >= kRowTextLength &&
                              left_code_points(item.content, kRowTextLength - 1).size() < item.content.size());
    }
    if (item.content_type == ContentKind::Image) {
        return image_title(item.content);
    }
    if (item.content_type == ContentKind::File) {
        return file_title(item.content);
    }
    return left_code_points(item.content, kOtherTitleLength);
}

ClipboardItem shown_row(ClipboardItem item)
{
    if (item.content_type != ContentKind::Text)
        return item;
    const bool content = cut_code_points(item.content, kRowTextLength);
    const bool html = item.html_content && cut_code_points(*item.html_content, kRowTextLength);
    item.content_cut = item.content_cut || content || html;
    return item;
}

QString item_type_icon(const ClipboardItem& item)
{
    if (item.content_type == ContentKind::File) {
        return QStringLiteral("\U0001F4C1");
    }
    if (item.content_type == ContentKind::Image) {
        return QStringLiteral("\U0001F4F7");
    }
    return {};
}

QString format_item_time(const QDateTime& time)
{
    if (!time.isValid()) {
        return {};
    }
    const QDateTime local = time.toLocalTime();
    const QDate today = QDate::currentDate();
    if (local.date() == today) {
        return local.toString(QStringLiteral("HH:mm"));
    }
    if (local.date().year() == today.year()) {
        return local.toString(QStringLiteral("MM-dd"));
    }
    return local.toString(QStringLiteral("yyyy-MM-dd"));
}

QStringList item_file_paths(const ClipboardItem& item)
{
    if (item.content_type == ContentKind::File) {
        return paths_of_file_item(item.content);
    }
    if (item.sub_kind == QStringView(kSubKindPath)) {
        return paths_of_path_text(item.content);
    }
    return {};
}

} // namespace velqa::clipboard
