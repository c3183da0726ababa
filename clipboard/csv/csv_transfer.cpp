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
                          const ImportAsk& ask)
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
    // A file of a million rows takes a while to hand over: a stop or a cancel is heard within a
    // slice of it, not only at the first step.
    constexpr qsizetype kSlice = 1 << 15;
    for (qsizetype at = 0; at < rows.size(); ++at) {
        if (at % kSlice == kSlice - 1 && ask) {
            switch (ask(false, 0, quint64(rows.size()))) {
            case ImportStep::go_on:
                break;
            case ImportStep::cancel:
                outcome.cancelled = true;
                return outcome;
            case ImportStep::leave:
                outcome.interrupted = true;
                return outcome;
            }
        }
        const ImportRow& row = rows[at];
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
    const auto answer = [](bool removing, std::uint64_t done, std::uint64_t total, void* user) -> std::int32_t {
        const ImportAsk& asked = *static_cast<const ImportAsk*>(user);
        switch (asked ? asked(removing, done, total) : ImportStep::go_on) {
        case ImportStep::go_on:
            break;
        case ImportStep::cancel:
            return VQ_CLIPBOARD_IMPORT_CANCEL;
        case ImportStep::leave:
            return VQ_CLIPBOARD_IMPORT_LEAVE;
        }
        return VQ_CLIPBOARD_IMPORT_GO_ON;
    };
    VqClipboardImportCounts counts{};
    std::array<char, store_call::kErrorBufferSize> err{};
    const std::int32_t status = pyclipboard_import_rows(store.get(), native.data(), native.size(), at_top, answer,
                                                        const_cast<ImportAsk*>(&ask), &counts, err.data(), err.size());
    if (status == VQ_CLIPBOARD_OK) {
        outcome.added = counts.added;
        outcome.merged = counts.merged;
        outcome.skipped = counts.skipped;
        outcome.present = counts.present;
        return outcome;
    }
    // The store's own words for the two ends its caller asked for.
    const QString message = store_call::error_text(err.data(), err.size());
    if (status == VQ_CLIPBOARD_REFUSED && message == QLatin1String("import cancelled")) {
        outcome.cancelled = true;
    } else if (status == VQ_CLIPBOARD_REFUSED && message == QLatin1String("import interrupted")) {
        outcome.interrupted = true;
    } else {
        outcome.error = message;
        store_call::log_failure("导入分组内容失败: {e}", outcome.error);
    }
    return outcome;
}

ImportOutcome import_rows(ClipboardManager& manager, const QList<ImportRow>& rows)
{
    const bool at_top = ToolSettingsManager::instance()->clipboard_group_add_position() == QLatin1String("top");
    return import_rows(manager.backend(), rows, at_top, {});
}

} // namespace velqa::clipboard
