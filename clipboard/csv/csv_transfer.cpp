#include "clipboard/csv/csv_transfer.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/store_call.h"
#include "settings/tool_settings_manager.h"

#include <array>
#include <vector>

namespace velqa::clipboard {

QList<QStringList> collect_export_rows(ClipboardManager& manager, int page_size)
{
    QList<QStringList> rows;
    for (const ClipboardGroup& group : manager.groups()) {
        for (qint64 offset = 0;; offset += page_size) {
            const QList<ClipboardItem> page = manager.group_items(group.id, offset, page_size);
            for (const ClipboardItem& item : page)
                if (item.content_type == ContentKind::Text && !item.content.isEmpty())
                    rows.append({group.name, item.content, item.title.value_or(QString())});
            if (page.size() < page_size)
                break;
        }
    }
    return rows;
}

ImportOutcome import_rows(const std::shared_ptr<VqClipboard>& store, const QList<ImportRow>& rows, bool at_top,
                          const ImportStop& stop)
{
    ImportOutcome outcome;
    if (!store) {
        outcome.error = QStringLiteral("no clipboard store");
        return outcome;
    }
    // The texts stay alive in these arrays for the whole call.
    std::vector<QByteArray> texts;
    texts.reserve(std::size_t(rows.size()) * 3);
    std::vector<VqClipboardImportRow> native;
    native.reserve(std::size_t(rows.size()));
    for (const ImportRow& row : rows) {
        texts.push_back(row.group_name.toUtf8());
        const char* group = texts.back().constData();
        texts.push_back(row.content.toUtf8());
        const char* content = texts.back().constData();
        const char* title = nullptr;
        if (!row.title.isEmpty()) {
            texts.push_back(row.title.toUtf8());
            title = texts.back().constData();
        }
        native.push_back({group, content, title});
    }
    struct Asked {
        const ImportStop& stop;
        bool stopped = false;
    } asked{stop};
    const auto ask = [](std::uint64_t done, void* user) {
        auto* self = static_cast<Asked*>(user);
        self->stopped = self->stop && self->stop(done);
        return self->stopped;
    };
    std::int64_t count = 0;
    std::array<char, store_call::kErrorBufferSize> err{};
    const std::int32_t status = pyclipboard_import_rows(store.get(), native.data(), native.size(), at_top, ask, &asked,
                                                        &count, err.data(), err.size());
    if (asked.stopped) {
        outcome.cancelled = true;
    } else if (status != VQ_CLIPBOARD_OK) {
        outcome.error = store_call::error_text(err.data(), err.size());
        store_call::log_failure("导入分组内容失败: {e}", outcome.error);
    } else {
        outcome.count = int(count);
    }
    return outcome;
}

int import_rows(ClipboardManager& manager, const QList<ImportRow>& rows)
{
    const bool at_top = ToolSettingsManager::instance()->clipboard_group_add_position() == QLatin1String("top");
    return import_rows(manager.backend(), rows, at_top, {}).count;
}

} // namespace velqa::clipboard
