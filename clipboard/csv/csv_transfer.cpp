#include "clipboard/csv/csv_transfer.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/store_call.h"
#include "settings/tool_settings_manager.h"

#include <array>
#include <optional>
#include <string>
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

ImportOutcome import_rows(const std::shared_ptr<VqClipboard>& store, QList<ImportRow> rows, bool at_top,
                          const ImportAsk& ask)
{
    ImportOutcome outcome;
    if (!store) {
        outcome.error = QStringLiteral("no clipboard store");
        return outcome;
    }
    // The rows' texts for the store, one after another in one buffer, each ended by a zero: a
    // million rows make a handful of allocations, not millions to free when the import ends.
    const std::size_t row_count = std::size_t(rows.size());
    std::string texts;
    struct Place {
        std::size_t group = 0;
        std::size_t content = 0;
        std::optional<std::size_t> title;
    };
    std::vector<Place> places;
    places.reserve(row_count);
    const auto append = [&texts](const QString& text) {
        const std::size_t at = texts.size();
        const QByteArray utf8 = text.toUtf8();
        texts.append(utf8.constData(), std::size_t(utf8.size()));
        texts.push_back('\0');
        return at;
    };
    // A file of a million rows takes a while to hand over, and a while to free: a stop or a cancel
    // is heard within a slice of it, not only at the first step, and a list of this call's own
    // goes row by row as it is handed over (from the end, then put back in file order), so that
    // nothing of it is left to free when the end comes.
    const bool own = rows.isDetached();
    constexpr std::size_t kSlice = 1 << 15;
    for (std::size_t left = row_count; left > 0; --left) {
        if (left % kSlice == 0 && ask) {
            switch (ask(false, 0, quint64(row_count))) {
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
        const ImportRow& row = rows[qsizetype(left - 1)];
        Place place;
        place.group = append(row.group_name);
        place.content = append(row.content);
        if (!row.title.isEmpty())
            place.title = append(row.title);
        places.push_back(place);
        if (own)
            rows.removeLast();
    }
    std::vector<VqClipboardImportRow> native;
    native.reserve(row_count);
    for (auto place = places.rbegin(); place != places.rend(); ++place)
        native.push_back({texts.data() + place->group, texts.data() + place->content,
                          place->title ? texts.data() + *place->title : nullptr});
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
