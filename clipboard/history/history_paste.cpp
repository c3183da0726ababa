// Putting history items back on the clipboard: one item as captured or as a file, a colour in
// one of its formats, the special pastes of text and file items, a given text, and several
// items merged into one payload.
#include "clipboard/history/history_paste.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/file_content_json.h"
#include "clipboard/history/controller_context.h"
#include "clipboard/paste/paste_handover.h"
#include "clipboard/paste/selection_paste.h"
#include "clipboard/paste/text_transforms.h"
#include "core/background_tasks.h"
#include "core/logger.h"
#include "settings/color_formats.h"
#include "settings/tool_settings_manager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace velqa::clipboard {

namespace {

const QString kPasteTag = QStringLiteral("Clipboard");

LogMessage item_line(const char* text, qint64 id)
{
    return LogMessage(text, {{QStringLiteral("item_id"), id}});
}

// The paths of a file item's content; a content that is no JSON text is logged and gives none.
std::optional<QStringList> file_paths_of(const QString& content)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        log_exception_text(error.errorString(), LogMessage("解析文件项内容失败"));
        return std::nullopt;
    }
    QStringList paths;
    for (const QJsonValue& value : document.object().value(QStringLiteral("files")).toArray()) {
        const QString path = value.toString();
        if (!path.isEmpty())
            paths.append(normalize_file_path(path));
    }
    return paths;
}

quint64 saturating_add(quint64 a, quint64 b)
{
    return a > std::numeric_limits<quint64>::max() - b ? std::numeric_limits<quint64>::max() : a + b;
}

} // namespace

HistoryPaste::HistoryPaste(ControllerContext& context) : context_(context), tracker_(new ForegroundWindowTracker(this))
{
    apply_settings();
}

void HistoryPaste::apply_settings()
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    auto_paste_ = settings->clipboard_auto_paste();
    paste_with_html_ = settings->clipboard_paste_with_html();
}

bool HistoryPaste::finish_paste(const AfterPaste& on_done, bool force)
{
    if (on_done)
        on_done();
    auto_paste(force);
    return true;
}

void HistoryPaste::auto_paste(bool force)
{
    // Without a GUI application there is no window to press the keys in.
    if ((!force && !auto_paste_) || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const WindowHandle target = tracker_->target();
    // Bound to no object: the keystroke still goes out when the window closed meanwhile.
    QTimer::singleShot(paste_settle_delay_ms(), [target] { paste_to_target(target); });
}

void HistoryPaste::set_own_window_filter(std::function<bool(quintptr)> is_own)
{
    tracker_->ignore_filter = std::move(is_own);
}

void HistoryPaste::follow_target(bool on)
{
    if (on)
        tracker_->start();
    else
        tracker_->stop();
}

bool HistoryPaste::write_text(const QString& text, const char* failure_context)
{
    QString error;
    if (!ClipboardManager::set_clipboard_text(text, &error)) {
        log_exception_text(error, LogMessage(failure_context));
        return false;
    }
    return true;
}

bool HistoryPaste::keys_type_selection(bool force) const
{
    // Only a paste whose keys go to a window that types the selection can be refused there.
    return (force || auto_paste_) && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
           target_pastes_selection(tracker_->target());
}

bool HistoryPaste::refused_by_target(qint64 id, bool force) const
{
    if (!keys_type_selection(force))
        return false;
    const std::optional<ClipboardItem> item = context_.store->item(id);
    return item && item->content_type == ContentKind::Text && refused_for_control_characters(item->content);
}

bool HistoryPaste::merge_refused_by_target(const QList<qint64>& ids, const QString& separator, bool force) const
{
    if (!keys_type_selection(force))
        return false;
    // The merged text is the texts joined by the separator: it holds a control character that
    // window refuses exactly when one of them or the separator does.
    QStringList texts;
    for (const qint64 id : ids) {
        const std::optional<ClipboardItem> item = context_.store->item(id);
        if (item && item->content_type == ContentKind::Text)
            texts.append(item->content);
    }
    return !texts.isEmpty() && refused_for_control_characters(texts.join(separator));
}

bool HistoryPaste::paste_item(qint64 id, const AfterPaste& on_done, bool force)
{
    // A paste such a window refuses changes nothing: no write, no move to the top, no line that
    // it was pasted.
    if (refused_by_target(id, force))
        return false;
    const bool move_to_top =
        ToolSettingsManager::instance()->clipboard_move_to_top_on_paste() && context_.follows_history_order();
    if (!context_.store->paste_item(id, paste_with_html_, move_to_top))
        return false;
    log_info(LogMessage("已粘贴项 {item_id} (带格式: {with_html}, 移到最前: {move_to_top})",
                        {{QStringLiteral("item_id"), id},
                         {QStringLiteral("with_html"), paste_with_html_},
                         {QStringLiteral("move_to_top"), move_to_top}}),
             kPasteTag);
    if (move_to_top)
        context_.rows.move_loaded_item_to_top(id);
    return finish_paste(on_done, force);
}

bool HistoryPaste::paste_item_as_file(qint64 id, const AfterPaste& on_done, bool force)
{
    if (!context_.store->paste_as_file(id))
        return false;
    log_info(item_line("作为文件粘贴项 {item_id}", id), kPasteTag);
    return finish_paste(on_done, force);
}

QStringList HistoryPaste::color_formats_for_item(const std::optional<ClipboardItem>& item) const
{
    QStringList renderings;
    if (!item || !item->color)
        return renderings;
    const QString content = item->content.trimmed();
    for (const ColorFormat& format : enabled_color_formats(load_color_formats(ToolSettingsManager::instance()))) {
        const QString text = format.format_color(*item->color);
        if (!text.isEmpty() && text.compare(content, Qt::CaseInsensitive) != 0 && !renderings.contains(text))
            renderings.append(text);
    }
    return renderings;
}

bool HistoryPaste::paste_color_format(qint64 id, int format_index, const AfterPaste& on_done, bool force)
{
    const QStringList renderings = color_formats_for_item(context_.store->item(id));
    if (format_index < 0 || format_index >= renderings.size())
        return false;
    if (!write_text(renderings[format_index], "设置剪贴板颜色文本失败"))
        return false;
    log_info(item_line("按颜色格式粘贴项 {item_id}", id), kPasteTag);
    return finish_paste(on_done, force);
}

bool HistoryPaste::special_paste_text(qint64 id, const QString& key, const AfterPaste& on_done, bool force)
{
    if (key == QLatin1String("special_paste_in_order")) {
        if (!context_.store->paste_item(id, paste_with_html_, false))
            return false;
        log_info(item_line("保持顺序粘贴项 {item_id}", id), kPasteTag);
        return finish_paste(on_done, force);
    }
    if (key != QLatin1String("special_paste_plain_text"))
        return paste_transformed_text(id, key, on_done, force);
    const std::optional<ClipboardItem> item = context_.store->item(id);
    if (!item || item->content_type != ContentKind::Text) {
        log_error(item_line("项 {item_id} 不是文本类型，无法粘贴纯文本", id), kPasteTag);
        return false;
    }
    if (!write_text(item->content, "设置剪贴板纯文本失败"))
        return false;
    log_info(item_line("粘贴纯文本项 {item_id}", id), kPasteTag);
    return finish_paste(on_done, force);
}

bool HistoryPaste::paste_transformed_text(qint64 id, const QString& key, const AfterPaste& on_done, bool force)
{
    const auto& registry = TRANSFORM_REGISTRY();
    const auto transform = registry.find(key);
    if (transform == registry.end()) {
        log_error(LogMessage("未知转换键: {transform_key}", {{QStringLiteral("transform_key"), key}}), kPasteTag);
        return false;
    }
    const std::optional<ClipboardItem> item = context_.store->item(id);
    if (!item || item->content_type != ContentKind::Text) {
        log_error(item_line("项 {item_id} 不是文本类型，无法特殊粘贴", id), kPasteTag);
        return false;
    }
    QString text;
    try {
        if (!transform->second)
            throw std::bad_function_call();
        text = transform->second(item->content);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("文本转换失败: {transform_key}", {{QStringLiteral("transform_key"), key}}));
        return false;
    }
    if (!write_text(text, "设置剪贴板文本失败"))
        return false;
    log_info(LogMessage("特殊粘贴项 {item_id} ({transform_key})",
                        {{QStringLiteral("item_id"), id}, {QStringLiteral("transform_key"), key}}),
             kPasteTag);
    return finish_paste(on_done, force);
}

bool HistoryPaste::special_paste_file(qint64 id, const QString& key, const AfterPaste& on_done, bool force)
{
    const std::optional<ClipboardItem> item = context_.store->item(id);
    if (!item || item->content_type != ContentKind::File) {
        log_error(item_line("项 {item_id} 不是文件类型，无法特殊粘贴", id), kPasteTag);
        return false;
    }
    const std::optional<QStringList> paths = file_paths_of(item->content);
    if (!paths)
        return false;
    if (paths->isEmpty()) {
        log_error(item_line("文件项 {item_id} 没有可粘贴的文件路径", id), kPasteTag);
        return false;
    }
    QStringList chosen;
    if (key == QLatin1String("file_paste_names")) {
        for (const QString& path : *paths)
            chosen.append(QFileInfo(path).fileName());
    } else if (key == QLatin1String("file_paste_links")) {
        chosen = *paths;
    } else {
        log_error(LogMessage("未知文件粘贴键: {transform_key}", {{QStringLiteral("transform_key"), key}}), kPasteTag);
        return false;
    }
    if (!write_text(chosen.join(QLatin1Char('\n')), "设置剪贴板文件文本失败"))
        return false;
    log_info(LogMessage("文件特殊粘贴项 {item_id} ({transform_key})",
                        {{QStringLiteral("item_id"), id}, {QStringLiteral("transform_key"), key}}),
             kPasteTag);
    return finish_paste(on_done, force);
}

bool HistoryPaste::paste_text(const QString& text, const AfterPaste& on_done, bool force)
{
    if (!write_text(text, "设置剪贴板文本失败"))
        return false;
    return finish_paste(on_done, force);
}

bool HistoryPaste::paste_text_unrecorded(const QString& text, const AfterPaste& on_done, bool force)
{
    QString error;
    if (!ClipboardManager::set_clipboard_text_unrecorded(text, &error)) {
        log_exception_text(error, LogMessage("设置剪贴板文本失败"));
        return false;
    }
    return finish_paste(on_done, force);
}

void HistoryPaste::set_paste_with_html(bool on)
{
    paste_with_html_ = on;
    ToolSettingsManager::instance()->set_value(QStringLiteral("clipboard_paste_with_html"), on);
}

// ---- several items at once --------------------------------------------------------------------

bool HistoryPaste::runs_merge_on_worker(const QList<qint64>& ids, bool as_plain_text) const
{
    if (as_plain_text || ids.isEmpty())
        return false;
    bool any_text = false;
    bool any_image = false;
    for (const qint64 id : ids) {
        const int row = context_.rows.loaded_row(id);
        if (row < 0)
            return false;
        const ContentKind type = context_.rows.items()[row].content_type;
        if (type != ContentKind::Text && type != ContentKind::Image)
            return false;
        any_text = any_text || type == ContentKind::Text;
        any_image = any_image || type == ContentKind::Image;
    }
    return !any_text || (any_image && paste_with_html_);
}

bool HistoryPaste::paste_items(const QList<qint64>& ids, const AfterPaste& on_done, bool force, bool as_plain_text,
                               const QString& direction)
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    QList<qint64> ordered = ids;
    if (settings->clipboard_multi_paste_order() != QLatin1String("oldest_first"))
        std::reverse(ordered.begin(), ordered.end());
    const bool move_to_top = settings->clipboard_move_to_top_on_paste() && context_.follows_history_order();
    const QString separator = settings->clipboard_multi_paste_separator();
    const bool keep_merged = settings->clipboard_multi_paste_keep_merged();
    const bool rich = paste_with_html_;
    // Refused as a single paste is: nothing written, no row moved, no line that it was pasted.
    if (merge_refused_by_target(ordered, separator, force))
        return false;

    if (!runs_merge_on_worker(ordered, as_plain_text)) {
        const QList<qint64> result =
            context_.store->paste_merged(ordered, rich, move_to_top, separator, as_plain_text, direction, keep_merged);
        if (result.isEmpty())
            return false;
        log_info(LogMessage("已合并粘贴 {count} 项", {{QStringLiteral("count"), result.size()}}), kPasteTag);
        if (move_to_top)
            move_pasted_items_to_top(result);
        return finish_paste(on_done, force);
    }

    // The window may close at once while the pictures are stitched.
    if (on_done)
        on_done();
    // A background task, so that the exit waits for the stitching and joins its thread; one that
    // cannot start (an update being prepared) ends like a merge that wrote nothing.
    try {
        run_background_task(
            [self = QPointer<HistoryPaste>(this), ordered, rich, move_to_top, separator, as_plain_text, direction,
             keep_merged, force] {
                const QList<qint64> result = ClipboardManager::instance().paste_merged(
                    ordered, rich, move_to_top, separator, as_plain_text, direction, keep_merged);
                post_to_application([self, result, move_to_top, force] {
                    if (self)
                        self->finish_merged_paste(result, move_to_top, force);
                });
            },
            QStringLiteral("clipboard-multi"));
    } catch (const std::exception& e) {
        log_exception(e, LogMessage(QStringLiteral("clipboard-multi"), {}, false));
        finish_merged_paste({}, move_to_top, force);
    }
    return true;
}

void HistoryPaste::finish_merged_paste(const QList<qint64>& result, bool move_to_top, bool force)
{
    if (result.isEmpty()) {
        log_error(LogMessage("合并粘贴没有写入任何内容"), kPasteTag);
        return;
    }
    log_info(LogMessage("已合并粘贴 {count} 项", {{QStringLiteral("count"), result.size()}}), kPasteTag);
    // The view may have changed while the worker ran.
    if (move_to_top && context_.follows_history_order())
        move_pasted_items_to_top(result);
    finish_paste({}, force);
}

void HistoryPaste::move_pasted_items_to_top(const QList<qint64>& ids)
{
    QList<std::pair<int, qint64>> loaded;
    for (const qint64 id : ids) {
        const int row = context_.rows.loaded_row(id);
        if (row >= 0)
            loaded.append({row, id});
    }
    // Bottom up: each move lands directly below the pinned rows, so the highest ends on top.
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [row, id] : loaded)
        context_.rows.move_loaded_item_to_top(id);
}

bool HistoryPaste::merged_image_within_limit(const QList<qint64>& ids, const QString& direction) const
{
    static const QRegularExpression size_pattern(QStringLiteral("^\\[(\\d+)x(\\d+)\\]$"));
    const bool horizontal = direction == QLatin1String("horizontal");
    quint64 width = 0;
    quint64 height = 0;
    for (const qint64 id : ids) {
        const int row = context_.rows.loaded_row(id);
        if (row < 0)
            return true;
        const QRegularExpressionMatch match = size_pattern.match(context_.rows.items()[row].content);
        if (!match.hasMatch())
            return true;
        const quint64 w = parse_decimal_u64(match.captured(1));
        const quint64 h = parse_decimal_u64(match.captured(2));
        width = horizontal ? saturating_add(width, w) : std::max(width, w);
        height = horizontal ? std::max(height, h) : saturating_add(height, h);
    }
    if (width == 0 || height == 0)
        return true;
    return width <= ClipboardManager::max_stitched_pixels() / height;
}

} // namespace velqa::clipboard
