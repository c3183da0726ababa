#include "clipboard/csv/csv_transfer.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/store_call.h"
#include "settings/tool_settings_manager.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace velqa::clipboard {

BackupRows::BackupRows()
{
    std::array<char, store_call::kErrorBufferSize> err{};
    rows_ = pyclipboard_backup_rows_new(err.data(), err.size());
    if (!rows_)
        throw store_call::StoreFailure(VQ_CLIPBOARD_FAILED, store_call::error_text(err.data(), err.size()));
}

BackupRows::~BackupRows()
{
    pyclipboard_backup_rows_free(rows_);
}

void BackupRows::add(const QList<ImportRow>& rows)
{
    // The batch's texts in UTF-8, held until the store has taken them.
    std::vector<QByteArray> texts;
    texts.reserve(std::size_t(rows.size()) * 3);
    std::vector<VqClipboardSizedImportRow> native;
    native.reserve(std::size_t(rows.size()));
    // Each text goes with its length, so that a NUL in it is carried as one of its characters.
    const auto add_text = [&texts](const QString& text) -> const QByteArray& {
        texts.push_back(text.toUtf8());
        return texts.back();
    };
    for (const ImportRow& row : rows) {
        const QByteArray& group = add_text(row.group_name);
        const QByteArray& content = add_text(row.content);
        VqClipboardSizedImportRow sized{group.constData(),
                                        std::uint64_t(group.size()),
                                        content.constData(),
                                        std::uint64_t(content.size()),
                                        nullptr,
                                        0};
        if (!row.title.isEmpty()) {
            const QByteArray& title = add_text(row.title);
            sized.title = title.constData();
            sized.title_len = std::uint64_t(title.size());
        }
        native.push_back(sized);
    }
    std::array<char, store_call::kErrorBufferSize> err{};
    if (const std::int32_t status =
            pyclipboard_backup_rows_add_n(rows_, native.data(), native.size(), err.data(), err.size());
        status != VQ_CLIPBOARD_OK)
        throw store_call::StoreFailure(status, store_call::error_text(err.data(), err.size()));
}

void BackupRows::clear()
{
    std::array<char, store_call::kErrorBufferSize> err{};
    if (const std::int32_t status = pyclipboard_backup_rows_clear(rows_, err.data(), err.size());
        status != VQ_CLIPBOARD_OK)
        throw store_call::StoreFailure(status, store_call::error_text(err.data(), err.size()));
}

qint64 BackupRows::size() const
{
    return qint64(pyclipboard_backup_rows_count(rows_));
}

ImportOutcome import_rows(const std::shared_ptr<VqClipboard>& store, BackupRows& rows, bool at_top,
                          const ImportAsk& ask)
{
    ImportOutcome outcome;
    if (!store) {
        outcome.error = QStringLiteral("no clipboard store");
        outcome.status = VQ_CLIPBOARD_INVALID_ARGUMENT;
        return outcome;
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
    const std::int32_t status = pyclipboard_import_backup_rows(
        store.get(), rows.handle(), at_top, answer, const_cast<ImportAsk*>(&ask), &counts, err.data(), err.size());
    if (status == VQ_CLIPBOARD_OK) {
        outcome.added = counts.added;
        outcome.merged = counts.merged;
        outcome.skipped = counts.skipped;
        outcome.present = counts.present;
        return outcome;
    }
    // The two ends its caller asked for, told by their statuses.
    if (status == VQ_CLIPBOARD_CANCELLED) {
        outcome.cancelled = true;
    } else if (status == VQ_CLIPBOARD_INTERRUPTED) {
        outcome.interrupted = true;
    } else {
        outcome.error = store_call::error_text(err.data(), err.size());
        outcome.status = status;
        store_call::log_failure("导入分组内容失败: {e}", outcome.status, outcome.error);
    }
    return outcome;
}

ImportOutcome import_rows(const std::shared_ptr<VqClipboard>& store, QList<ImportRow> rows, bool at_top,
                          const ImportAsk& ask)
{
    ImportOutcome outcome;
    try {
        BackupRows gathered;
        // Handed over a slice at a time, asking between two: a stop or a cancel is heard long
        // before the first step of a million rows. A list of this call's own goes before the steps.
        constexpr qsizetype kSlice = 1 << 15;
        const quint64 total = quint64(rows.size());
        for (qsizetype at = 0; at < rows.size(); at += kSlice) {
            if (at > 0 && ask) {
                switch (ask(false, 0, total)) {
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
            gathered.add(rows.mid(at, kSlice));
        }
        rows = {};
        return import_rows(store, gathered, at_top, ask);
    } catch (const store_call::StoreFailure& failure) {
        outcome.error = QString::fromUtf8(failure.what());
        outcome.status = failure.status();
        store_call::log_failure("导入分组内容失败: {e}", outcome.status, outcome.error);
        return outcome;
    } catch (const std::exception& error) {
        outcome.error = QString::fromUtf8(error.what());
        outcome.status = VQ_CLIPBOARD_FAILED;
        store_call::log_failure("导入分组内容失败: {e}", outcome.status, outcome.error);
        return outcome;
    }
}

ImportOutcome import_rows(ClipboardManager& manager, const QList<ImportRow>& rows)
{
    const bool at_top = ToolSettingsManager::instance()->clipboard_group_add_position() == QLatin1String("top");
    return import_rows(manager.backend(), rows, at_top, {});
}

} // namespace velqa::clipboard
