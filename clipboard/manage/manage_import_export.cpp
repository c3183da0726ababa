// The manage dialog's Import/Export page: the text saved in groups backed up to a CSV file in a
// chosen encoding, and such a file read back into groups of the same names.
#include "clipboard/manage/manage_import_export.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/csv/csv_export_progress.h"
#include "clipboard/csv/csv_export_task.h"
#include "clipboard/csv/csv_import_progress.h"
#include "clipboard/csv/csv_import_task.h"
#include "clipboard/csv/csv_transfer.h"
#include "clipboard/manage/busy_veil.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_context.h"
#include "clipboard/store_busy.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/themed_text_styles.h"
#include "ui/ui_scale_manager.h"

#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace velqa::clipboard {

namespace {

// Display text and the writer's encoding name; the names are not translated.
struct EncodingChoice {
    const char* label;
    const char* name;
};
const EncodingChoice kEncodings[] = {
    {"UTF-8 (BOM)", "utf-8-sig"},
    {"UTF-8", "utf-8"},
    {"Shift_JIS", "shift_jis"},
    {"GBK", "gbk"},
};

const QString kTransferTag = QStringLiteral("ClipboardCsv");
const char* const kCsvFilter = QT_TRANSLATE_NOOP("ManageDialog", "CSV Files (*.csv);;All Files (*)");

} // namespace

std::pair<QFrame*, QVBoxLayout*> make_section_card(IconArg icon, const QString& title, const QString& description)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("ManageSectionCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(dialog_px(16), dialog_px(14), dialog_px(16), dialog_px(14));
    layout->setSpacing(dialog_px(12));
    auto* header = new QHBoxLayout;
    header->setSpacing(dialog_px(16));
    header->addWidget(new IconBadge(std::move(icon), QString(), card, 20, 20));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(dialog_px(1));
    auto* title_label = new PlainLabel(title, card);
    title_label->setContentsMargins(0, 0, 0, dialog_px(2));
    apply_text_style(title_label, 14, false, QString(), false);
    texts->addWidget(title_label);
    texts->addWidget(make_hint_label(description));
    header->addLayout(texts, 1);
    layout->addLayout(header);
    return {card, layout};
}

ManageImportExport::ManageImportExport(ClipboardManager* store, QWidget* window)
    : QObject(window), store_(store), window_(window)
{
}

PushButton* ManageImportExport::make_action_button(QWidget* page, const QString& text,
                                                   void (ManageImportExport::*method)())
{
    auto* button = new PushButton(text, page);
    button->setObjectName(QStringLiteral("ManageActionButton"));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(dialog_px(140));
    connect(button, &QPushButton::clicked, this, method);
    return button;
}

void ManageImportExport::fit_widths(QWidget* page)
{
    if (encoding_box_)
        encoding_box_->setFixedWidth(
            QFontMetrics(encoding_box_->font()).horizontalAdvance(QString::fromLatin1(kEncodings[0].label)) +
            dialog_px(56));
    for (QPushButton* button : page->findChildren<QPushButton*>(QStringLiteral("ManageActionButton")))
        button->setMinimumWidth(std::max(dialog_px(140), button->sizeHint().width()));
}

void ManageImportExport::build_page(QWidget* page, QVBoxLayout* layout)
{
    auto [export_card, export_layout] =
        make_section_card(FluentIcon::Save, manage_tr("Export"), manage_tr("Export all saved content to CSV file"));
    export_card->setParent(page);
    auto* encoding_row = new QHBoxLayout;
    encoding_row->setSpacing(dialog_px(10));
    QLabel* encoding_label = make_hint_label(manage_tr("Encoding:"));
    encoding_label->setWordWrap(false);
    encoding_row->addWidget(encoding_label);
    auto* encodings = new ComboBox(export_card);
    for (const EncodingChoice& choice : kEncodings)
        encodings->addItem(QString::fromLatin1(choice.label), QString::fromLatin1(choice.name));
    encodings->setCurrentIndex(0);
    encodings->setFixedWidth(
        QFontMetrics(encodings->font()).horizontalAdvance(QString::fromLatin1(kEncodings[0].label)) + dialog_px(56));
    encoding_row->addWidget(encodings);
    encoding_row->addStretch();
    export_layout->addLayout(encoding_row);
    export_layout->addWidget(make_action_button(page, manage_tr("Export to CSV"), &ManageImportExport::export_csv), 0,
                             Qt::AlignRight);
    encoding_box_ = encodings;
    layout->addWidget(export_card);

    auto [import_card, import_layout] = make_section_card(
        FluentIcon::Download, manage_tr("Import"), manage_tr("Import content from CSV file (Group, Content, Title)"));
    import_card->setParent(page);
    auto* import_row = new QHBoxLayout;
    import_row->addWidget(make_hint_label(manage_tr("Column 1: Group Name") + QLatin1Char('\n') +
                                          manage_tr("Column 2: Content") + QLatin1Char('\n') +
                                          manage_tr("Column 3: Title (optional)")),
                          1);
    import_row->addWidget(make_action_button(page, manage_tr("Import from CSV"), &ManageImportExport::import_csv), 0,
                          Qt::AlignBottom);
    import_layout->addLayout(import_row);
    layout->addWidget(import_card);
    layout->addStretch();
}

void ManageImportExport::export_csv()
{
    // An import's rows half stored would be a backup of neither the store before nor after it.
    if (refused_while_store_busy(window_))
        return;
    // Proposed in the user's own folder, never in whatever folder the program was started from.
    const QString proposed = QDir(user_documents_folder()).filePath(QStringLiteral("clipboard_export.csv"));
    const QString path = get_save_file_name(window_, manage_tr("Export to CSV"), proposed, manage_tr(kCsvFilter)).first;
    if (path.isEmpty() || refused_while_store_busy(window_))
        return;
    QString encoding = QStringLiteral("utf-8-sig");
    if (encoding_box_ && !encoding_box_->currentData().toString().isEmpty())
        encoding = encoding_box_->currentData().toString();
    // Read and written on a worker: a store of a million rows must not hold the program.
    CsvExportTask task(*store_, path, {manage_tr("Group"), manage_tr("Content"), manage_tr("Title")}, encoding);
    bool ended = false;
    {
        const BusyVeil veil(window_, manage_tr("Clipboard Management can be used again once the export has ended."));
        CsvExportProgress progress(&task, window_);
        task.start();
        // Only the task's end accepts the window; a Cancel waits for it, the program's exit does not.
        ended = progress.exec() == QDialog::Accepted;
    }
    if (!ended)
        return; // the program quits; the task's going stops it
    task.wait();
    const ExportOutcome& outcome = task.outcome();
    if (outcome.cancelled) {
        log_info(LogMessage("CSV 导出已取消，未写入文件"), kTransferTag);
        StandardDialog::showMessage(window_, manage_tr("Export to CSV"),
                                    manage_tr("Export cancelled. No file was written."));
        return;
    }
    QString error = outcome.error;
    if (outcome.store_replaced)
        error = manage_tr("the clipboard data was moved or reopened while the export ran. Export again.");
    if (!error.isEmpty()) {
        log_error(LogMessage("导出 CSV 失败: {e}", {{QStringLiteral("e"), error}}), kTransferTag);
        StandardDialog::showMessage(window_, manage_tr("Export Failed"),
                                    manage_tr("Failed to export: {error}").replace(QLatin1String("{error}"), error));
        return;
    }
    log_info(LogMessage("已导出 {count} 条内容到 CSV 文件 ({encoding}): {path}",
                        {{QStringLiteral("count"), outcome.rows},
                         {QStringLiteral("encoding"), encoding},
                         {QStringLiteral("path"), QDir::toNativeSeparators(path)}}),
             kTransferTag);
    StandardDialog::showMessage(window_, manage_tr("Export Successful"),
                                manage_tr("Exported {count} items to CSV file.")
                                    .replace(QLatin1String("{count}"), QString::number(outcome.rows)));
}

QString import_summary(const ImportOutcome& outcome, qint64 left_out)
{
    QStringList sentences{
        manage_tr("Imported {count} items.").replace(QLatin1String("{count}"), QString::number(outcome.added))};
    if (outcome.merged > 0)
        sentences << velqa::tr_n("%n row(s) matched items already in the history and were merged into them.",
                                 "ManageDialog", int(outcome.merged));
    if (outcome.present > 0)
        sentences << velqa::tr_n("%n row(s) were already in their group and were left as they were.", "ManageDialog",
                                 int(outcome.present));
    if (outcome.skipped > 0)
        sentences << velqa::tr_n("%n row(s) were skipped: their group does not take such text.", "ManageDialog",
                                 int(outcome.skipped));
    if (left_out > 0)
        sentences << velqa::tr_n("%n row(s) were skipped: they name no group or hold no text.", "ManageDialog",
                                 int(left_out));
    return sentences.join(QLatin1Char('\n'));
}

void ManageImportExport::import_csv()
{
    const QString path =
        get_open_file_name(window_, manage_tr("Import from CSV"), QString(), manage_tr(kCsvFilter)).first;
    if (path.isEmpty())
        return;
    // Read and stored on a worker: a file of a million rows must not hold the program.
    const bool at_top = ToolSettingsManager::instance()->clipboard_group_add_position() == QLatin1String("top");
    // Marked from before the task starts until it has ended: the data folder's move, the storage
    // switch, a clear, an export and the deletes and renames of groups refuse meanwhile. The mark
    // goes as the task's end arrives, even while another window's loop holds this one's exec.
    std::optional<ImportRun> run(std::in_place, *store_);
    // Over the dialog until the task's end, not until its message: that is shown on a dialog in use.
    std::optional<BusyVeil> veil(std::in_place, window_,
                                 manage_tr("Clipboard Management can be used again once the import has ended."));
    // Goes before the mark and after the task: an end the task's going posts is dropped with it.
    QObject run_end;
    const std::shared_ptr<VqClipboard> target = store_->backend();
    CsvImportTask task(target, path, at_top);
    connect(&task, &CsvImportTask::finished, &run_end, [&run, &veil] {
        run.reset();
        veil.reset();
    });
    // Told from the progress window's accept, in whatever loop delivers the task's end: a menu
    // or dialog another window opened during the import nests its own loop inside the progress
    // window's exec, and the outcome must not wait until that one is closed.
    bool reported = false;
    const auto report = [&] {
        if (std::exchange(reported, true))
            return;
        task.wait();
        run.reset();
        veil.reset();
        report_import(task, target);
    };
    bool ended = false;
    {
        CsvImportProgress progress(&task, window_);
        connect(&progress, &QDialog::accepted, &progress, report);
        task.start();
        // Only the task's end accepts the window. Anything else that ends it (the program's exit
        // leaves every event loop) leaves no message, and the task's going stops it at once.
        ended = progress.exec() == QDialog::Accepted;
    }
    if (!ended) {
        log_info(LogMessage("CSV 导入被中断，已导入的内容在下次启动时移除"), kTransferTag);
        return;
    }
    report();
}

void ManageImportExport::report_import(const CsvImportTask& task, const std::shared_ptr<VqClipboard>& target)
{
    if (task.found_no_rows()) {
        log_info(LogMessage("CSV 文件中没有可导入的行: {left_out} 行未读入",
                            {{QStringLiteral("left_out"), task.rows_left_out()}}),
                 kTransferTag);
        StandardDialog::showMessage(window_, manage_tr("Import Failed"), manage_tr("No valid data found in CSV file."));
        return;
    }
    const ImportOutcome& outcome = task.outcome();
    if (outcome.cancelled) {
        log_info(LogMessage("CSV 导入已取消，已导入的内容已移除"), kTransferTag);
        StandardDialog::showMessage(window_, manage_tr("Import from CSV"),
                                    manage_tr("Import cancelled. The history is unchanged."));
        return;
    }
    if (!outcome.error.isEmpty()) {
        log_error(
            LogMessage("CSV 导入失败: {e}", {{QStringLiteral("e"), store_log_reason(outcome.status, outcome.error)}}),
            kTransferTag);
        StandardDialog::showMessage(
            window_, manage_tr("Import Failed"),
            manage_tr("Failed to import: {error}")
                .replace(QLatin1String("{error}"), store_cause_words(outcome.status, outcome.error)));
        return;
    }
    if (outcome.interrupted)
        return; // stopped from outside while the window was going; nothing to tell
    if (store_->backend() != target) {
        // Rows stored into a file the history no longer uses are not imported, whatever the count.
        log_error(LogMessage("CSV 导入写入的数据库已不在使用中"), kTransferTag);
        StandardDialog::showMessage(
            window_, manage_tr("Import Failed"),
            manage_tr("Failed to import: {error}")
                .replace(QLatin1String("{error}"),
                         manage_tr("the clipboard data was moved or reopened while the import ran. Import the file "
                                   "again.")));
        return;
    }
    log_info(LogMessage("CSV 导入完成: 新增 {added} 条，合并 {merged} 条，已在分组 {present} 条，跳过 {skipped} "
                        "条，{left_out} 行未读入",
                        {{QStringLiteral("added"), outcome.added},
                         {QStringLiteral("merged"), outcome.merged},
                         {QStringLiteral("present"), outcome.present},
                         {QStringLiteral("skipped"), outcome.skipped},
                         {QStringLiteral("left_out"), task.rows_left_out()}}),
             kTransferTag);
    emit imported();
    StandardDialog::showMessage(window_, manage_tr("Import Successful"), import_summary(outcome, task.rows_left_out()));
}

ComboBox* ManageImportExport::encoding_box() const
{
    return encoding_box_;
}

} // namespace velqa::clipboard
