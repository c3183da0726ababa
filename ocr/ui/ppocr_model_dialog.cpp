/*
 * Shows the models as rows that are thrown away and rebuilt from the current state of the
 * registry, the catalogue and the installed records. Registry changes, deletions and the start and
 * end of an import lead to rebuild_rows, while progress reports update just the download row in
 * place. importing is shared by these paths: it turns buttons off and keeps the dialog open until
 * the background import has reported back on the GUI thread. Closing disconnects from the
 * registry; showing the dialog again reconnects and catches up.
 */
#include "ocr/ui/ppocr_model_dialog.h"

#include "core/background_tasks.h"
#include "ocr/download/model_downloads.h"
#include "ocr/model_download.h"
#include "ocr/model_locations.h"
#include "ocr/onnx_runtime_version.h"
#include "ocr/ui/model_messages.h"
#include "ocr/ui/model_row.h"
#include "ocr/ui/ppocr_import_form.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <stdexcept>

namespace velqa {

namespace {

constexpr char PPOCR_MODEL_CONTEXT[] = "PpocrModelDialog";
const QString SEPARATOR = QStringLiteral(" · ");

struct LanguageName {
    const char* code;
    const char* name;
};

const LanguageName LANGUAGE_NAMES[] = {
    {"zh", QT_TRANSLATE_NOOP("PpocrModelDialog", "Chinese")},
    {"ja", QT_TRANSLATE_NOOP("PpocrModelDialog", "Japanese")},
    {"en", QT_TRANSLATE_NOOP("PpocrModelDialog", "English")},
    {"ko", QT_TRANSLATE_NOOP("PpocrModelDialog", "Korean")},
    {"latin", QT_TRANSLATE_NOOP("PpocrModelDialog", "Latin-script languages")},
    {"cyrillic", QT_TRANSLATE_NOOP("PpocrModelDialog", "Cyrillic")},
    {"th", QT_TRANSLATE_NOOP("PpocrModelDialog", "Thai")},
    {"el", QT_TRANSLATE_NOOP("PpocrModelDialog", "Greek")},
};

// The archive's size wins when the file comes in one: a file of 40 bytes with an archive of 15
// gives 15. A missing size counts as 0.
qint64 runtime_size(const QJsonObject& runtime)
{
    const QJsonObject file = runtime.value(QStringLiteral("file")).toObject();
    const QJsonObject source =
        file.contains(QStringLiteral("archive")) ? file.value(QStringLiteral("archive")).toObject() : file;
    return source.value(QStringLiteral("size")).toInteger();
}

qint64 model_size(const QJsonObject& model)
{
    qint64 size = 0;
    for (const QJsonValue& file : model.value(QStringLiteral("files")).toArray())
        size += file.toObject().value(QStringLiteral("size")).toInteger();
    return size;
}

QString joined(const QStringList& parts)
{
    return parts.join(SEPARATOR);
}

} // namespace

PpocrModelDialog::PpocrModelDialog(QWidget* parent, ModelDownloads* given)
    : FluentDialog(parent), downloads(given != nullptr ? given : ModelDownloads::instance())
{
    setWindowTitle(velqa::tr("Manage PP-OCR Models", PPOCR_MODEL_CONTEXT));
    importer = [](const QString& name, const QString& det, const QString& rec, const QString& dict) {
        return import_model(name, det, rec, dict);
    };

    content = new QWidget;
    rows_layout = new QVBoxLayout(content);
    rows_layout->setContentsMargins(0, 0, 0, 0);
    rows_layout->setSpacing(dialog_px(4));
    scroll_area = new QScrollArea(body);
    scroll_area->setWidgetResizable(true);
    scroll_area->setFrameShape(QFrame::NoFrame);
    scroll_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_area->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; } QScrollArea > "
                                              "QWidget > QWidget { background: transparent; }") +
                               scroll_bar_style_sheet());
    scroll_area->setWidget(content);

    status_label = new CaptionLabel(QString(), body);
    status_label->setObjectName(QStringLiteral("ppocr_status"));
    status_label->setWordWrap(true);
    body_layout->addWidget(scroll_area, 1);
    body_layout->addSpacing(dialog_px(8));
    body_layout->addWidget(status_label);
    body_layout->addWidget(
        createHeaderRow(body, velqa::tr("Models are stored in the models folder next to the program. "
                                        "Recognition uses the model selected on the settings page.",
                                        PPOCR_MODEL_CONTEXT)));

    add_button = new PushButton(velqa::tr("Add Local Model...", PPOCR_MODEL_CONTEXT), this);
    add_button->setAutoDefault(false);
    connect(add_button, &QPushButton::clicked, this, &PpocrModelDialog::add_local);
    auto* open_folder = new TransparentPushButton(velqa::tr("Open Models Folder", PPOCR_MODEL_CONTEXT), this);
    open_folder->setAutoDefault(false);
    connect(open_folder, &QPushButton::clicked, this, &PpocrModelDialog::open_models_folder);
    auto* close = new PrimaryPushButton(velqa::tr("Close", PPOCR_MODEL_CONTEXT), this);
    connect(close, &QPushButton::clicked, this, &PpocrModelDialog::reject);
    setFooterButtons({add_button, open_folder}, {close});

    finishLayout();
    // Comes after the buttons and labels, which the rebuild and the status use, and before the
    // height is measured, which needs the rows.
    attach_downloads();
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const int available = screen != nullptr ? screen->availableGeometry().height() : dialog_px(800);
    const int width = dialog_px(600);
    // Takes the height the content asks for, capped below the screen's: with 1040 available and
    // dialog_px(80) at 80, the dialog gets at most 960 and the list scrolls.
    resize(width, std::min(contentHeightForWidth(scroll_area, width), available - dialog_px(80)));
}

// Counts 1048576 bytes to a megabyte and keeps one decimal: 1572864 gives “1.5 MB”.
// QString::number writes a point whatever the locale.
QString PpocrModelDialog::format_megabytes(qint64 bytes)
{
    return velqa::tr("%1 MB", PPOCR_MODEL_CONTEXT).arg(QString::number(double(bytes) / 1048576.0, 'f', 1));
}

// Keeps the order of the codes and passes those without a table row through unchanged: zh, en, xx
// gives “Chinese, English, xx” in English.
QString PpocrModelDialog::language_names(const QJsonArray& codes)
{
    QStringList names;
    for (const QJsonValue& value : codes) {
        const QString code = value.toString();
        QString name = code;
        for (const LanguageName& row : LANGUAGE_NAMES) {
            if (code == QLatin1String(row.code))
                name = velqa::tr(row.name, PPOCR_MODEL_CONTEXT);
        }
        names << name;
    }
    return names.join(velqa::tr(", ", PPOCR_MODEL_CONTEXT));
}

void PpocrModelDialog::set_status(const QString& text)
{
    status_label->setText(text);
}

// attached keeps a second call from connecting again, which would run the slots twice per signal.
// The refresh happens either way.
void PpocrModelDialog::attach_downloads()
{
    if (!attached) {
        connect(downloads, &ModelDownloads::changed, this, &PpocrModelDialog::on_downloads_changed);
        connect(downloads, &ModelDownloads::progress, this, &PpocrModelDialog::on_downloads_progress);
        connect(downloads, &ModelDownloads::models_changed, this, &PpocrModelDialog::models_changed);
        attached = true;
    }
    on_downloads_changed();
}

// The constructor has already attached, so this matters for a dialog shown again after done: it
// reconnects and picks up what changed while it was closed.
void PpocrModelDialog::showEvent(QShowEvent* event)
{
    if (!attached)
        attach_downloads();
    FluentDialog::showEvent(event);
}

// Refuses while an import runs, whose result the dialog has yet to show. Otherwise it lets go of
// the registry, so a closed dialog still in memory no longer rebuilds; a running download is not
// cancelled.
void PpocrModelDialog::done(int result)
{
    if (importing)
        return;
    disconnect(downloads, nullptr, this, nullptr);
    attached = false;
    FluentDialog::done(result);
}

void PpocrModelDialog::reject()
{
    if (importing)
        return;
    FluentDialog::reject();
}

// The rebuild must come first: it sets withheld_downloads, which show_resting_status reads. Then
// the first outcome that applies wins: an error, a failed start, a success, and otherwise the
// resting text.
void PpocrModelDialog::on_downloads_changed()
{
    rebuild_rows();
    if (!downloads->error.isEmpty())
        status_label->setText(model_message_text(downloads->error));
    else if (downloads->start_failed)
        status_label->setText(velqa::tr("Could not start the download.", PPOCR_MODEL_CONTEXT));
    else if (downloads->succeeded)
        status_label->setText(velqa::tr("%1 is ready.", PPOCR_MODEL_CONTEXT).arg(downloads->label));
    else
        show_resting_status();
}

void PpocrModelDialog::show_resting_status()
{
    if (withheld_downloads)
        status_label->setText(velqa::tr("Downloads are not set up in this build. Add a model from local files with "
                                        "“Add Local Model...”.",
                                        PPOCR_MODEL_CONTEXT));
    else
        status_label->clear();
}

void PpocrModelDialog::on_downloads_progress()
{
    // A report can come while the list has no download row, and a new row can ask before there is
    // a report.
    if (download_row == nullptr || !downloads->has_progress)
        return;
    download_row->show_progress(downloads->received, downloads->total,
                                downloads->has_speed ? std::optional<double>(downloads->bytes_per_second)
                                                     : std::nullopt);
}

// Appends a row and settles its button. A downloading row's button is wired to cancel and stays
// usable even though busy is true; other buttons are wired by the callers and turned off while
// busy.
void PpocrModelDialog::add_row(ModelRow* row, bool downloading, bool busy)
{
    rows_layout->addWidget(row);
    if (row->button == nullptr)
        return;
    if (downloading) {
        connect(row->button, &QPushButton::clicked, downloads, &ModelDownloads::cancel);
        download_row = row;
        // A rebuild in mid-download makes a fresh row: it takes the latest figures now instead of
        // waiting for the next signal.
        on_downloads_progress();
        return;
    }
    row->button->setEnabled(!busy);
}

void PpocrModelDialog::add_installed_row(ModelRow* row, const QJsonObject& record, bool busy)
{
    connect(row->button, &QPushButton::clicked, this, [this, record] { confirm_delete(record); });
    // A record listed as included has an empty id. Without the isEmpty check it would be outlined
    // whenever nothing has been added.
    row->set_selected(!added_id.isEmpty() && record.value(QStringLiteral("id")).toString() == added_id);
    add_row(row, false, busy);
}

// Needs a row with a button, already wired by the caller. A download that is not offered keeps its
// row but cannot be pressed, and the flag set here changes the resting status.
void PpocrModelDialog::add_download_row(ModelRow* row, bool offered, bool busy)
{
    add_row(row, false, busy || !offered);
    if (!offered) {
        withheld_downloads = true;
        row->button->setToolTip(velqa::tr("Downloads are not set up in this build.", PPOCR_MODEL_CONTEXT));
    }
}

// Adds no row when a supported runtime is in place. Otherwise the row tells the user to supply the
// file, when the catalogue has no runtime, or offers the download, or shows the running one with
// Cancel.
void PpocrModelDialog::add_runtime_row(const QString& active, bool busy)
{
    if (is_supported_onnx_runtime(onnx_runtime_path()))
        return;
    const QString title = QStringLiteral("ONNX Runtime");
    const auto runtime = find_catalog_runtime();
    if (!runtime) {
        add_row(new ModelRow(title,
                             velqa::tr("Missing: put libonnxruntime.so.1 (version 1.24 or later) in the models folder.",
                                       PPOCR_MODEL_CONTEXT),
                             QString(), false, content),
                false, busy);
        return;
    }
    const bool downloading = active == RUNTIME_DOWNLOAD_ID;
    const QString state = downloading ? velqa::tr("Downloading...", PPOCR_MODEL_CONTEXT)
                                      : velqa::tr("Not downloaded", PPOCR_MODEL_CONTEXT);
    auto* row = new ModelRow(
        title,
        joined({velqa::tr("Needed by PP-OCR", PPOCR_MODEL_CONTEXT), format_megabytes(runtime_size(*runtime)), state}),
        downloading ? velqa::tr("Cancel", PPOCR_MODEL_CONTEXT) : velqa::tr("Download", PPOCR_MODEL_CONTEXT),
        downloading, content);
    // Leaves before the connect below: this button cancels and must not also start a download.
    if (downloading) {
        add_row(row, true, busy);
        return;
    }
    connect(row->button, &QPushButton::clicked, this, &PpocrModelDialog::start_runtime_download);
    add_download_row(row, offers_download_file(runtime->value(QStringLiteral("file")).toObject()), busy);
}

// Lists the runtime first, then the catalogue's models, then the manual ones. The status line is
// left alone, so callers set it themselves.
void PpocrModelDialog::rebuild_rows()
{
    const int scrolled = scroll_area->verticalScrollBar()->value();
    // Holding the old height keeps the scroll range from collapsing while the rows are swapped;
    // the zero-delay step at the end lets go of it.
    content->setMinimumHeight(content->height());
    while (QLayoutItem* item = rows_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The rebuild can be running inside a click on one of these rows, as after Delete, so
            // the widget must not be destroyed on the spot. Hiding it keeps it from showing among
            // the new rows until it goes.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const bool busy = downloads->download->is_running() || importing;
    // The old row is about to be deleted, so progress must not reach it. add_row sets the new one
    // if a download is running.
    download_row = nullptr;
    withheld_downloads = false;
    const QString active = downloads->active_id();
    add_runtime_row(active, busy);

    // Records with a catalogue id are looked up by the catalogue rows below; for a repeated id the
    // last record wins. Those without one get rows of their own.
    QHash<QString, QJsonObject> by_catalog_id;
    QList<QJsonObject> manual;
    for (const QJsonValue& value : installed_models(models_dir())) {
        const QJsonObject record = value.toObject();
        const QJsonValue catalog_id = record.value(QStringLiteral("catalog_id"));
        if (catalog_id.isString())
            by_catalog_id.insert(catalog_id.toString(), record);
        else
            manual << record;
    }
    for (const QJsonValue& value : model_catalog().value(QStringLiteral("models")).toArray()) {
        const QJsonObject entry = value.toObject();
        const QString id = entry.value(QStringLiteral("id")).toString();
        const QString details = joined(
            {language_names(entry.value(QStringLiteral("languages")).toArray()), format_megabytes(model_size(entry))});
        const QString name = entry.value(QStringLiteral("name")).toString();
        // Checked before the installed records, so a model being downloaded shows Cancel even if a
        // record for it exists.
        if (active == id) {
            add_row(new ModelRow(name, joined({details, velqa::tr("Downloading...", PPOCR_MODEL_CONTEXT)}),
                                 velqa::tr("Cancel", PPOCR_MODEL_CONTEXT), true, content),
                    true, busy);
            continue;
        }
        if (by_catalog_id.contains(id)) {
            const QJsonObject record = by_catalog_id.value(id);
            const bool included = record.value(QStringLiteral("id")).toString().isEmpty();
            auto* row = new ModelRow(name,
                                     joined({details, included ? velqa::tr("Included", PPOCR_MODEL_CONTEXT)
                                                               : velqa::tr("Downloaded", PPOCR_MODEL_CONTEXT)}),
                                     velqa::tr("Delete", PPOCR_MODEL_CONTEXT), false, content);
            add_installed_row(row, record, busy);
            continue;
        }
        auto* row = new ModelRow(name, joined({details, velqa::tr("Not downloaded", PPOCR_MODEL_CONTEXT)}),
                                 velqa::tr("Download", PPOCR_MODEL_CONTEXT), false, content);
        connect(row->button, &QPushButton::clicked, this, [this, id] { start_download(id); });
        add_download_row(row, offers_download_files(entry.value(QStringLiteral("files")).toArray()), busy);
    }
    for (const QJsonObject& record : manual) {
        auto* row = new ModelRow(record.value(QStringLiteral("name")).toString(),
                                 velqa::tr("Added manually", PPOCR_MODEL_CONTEXT),
                                 velqa::tr("Delete", PPOCR_MODEL_CONTEXT), false, content);
        add_installed_row(row, record, busy);
    }
    rows_layout->addStretch(1);
    apply_dialog_scale_recursive(content);
    add_button->setEnabled(!busy);
    // Runs once control is back in the event loop, when the new rows can be laid out. setValue
    // clamps to the range, so a list that got shorter ends at its bottom. With this as context,
    // the step is dropped if the dialog is gone.
    QTimer::singleShot(0, this, [this, scrolled] {
        content->setMinimumHeight(0);
        scroll_area->verticalScrollBar()->setValue(scrolled);
    });
}

void PpocrModelDialog::start_download(const QString& id)
{
    if (!downloads->start(id))
        status_label->setText(velqa::tr("Could not start the download.", PPOCR_MODEL_CONTEXT));
}

void PpocrModelDialog::start_runtime_download()
{
    start_download(RUNTIME_DOWNLOAD_ID);
}

// Acts only after a yes. delete_model reports failure by throwing, and then the list is not
// rebuilt and no signal goes out.
void PpocrModelDialog::confirm_delete(const QJsonObject& record)
{
    const QString name = record.value(QStringLiteral("name")).toString();
    if (!StandardDialog::askYesNo(this, velqa::tr("Delete Model", PPOCR_MODEL_CONTEXT),
                                  velqa::tr("Delete %1 and its files?", PPOCR_MODEL_CONTEXT).arg(name)))
        return;
    const QString id = record.value(QStringLiteral("id")).toString();
    try {
        delete_model(id);
    } catch (const std::exception& error) {
        StandardDialog::showMessage(this, velqa::tr("Could not delete the model", PPOCR_MODEL_CONTEXT),
                                    model_message_text(QString::fromUtf8(error.what())));
        return;
    }
    if (id == added_id)
        added_id.clear();
    // The rebuild comes before the status, which depends on withheld_downloads, and both come
    // before the signals, so listeners find the dialog up to date.
    rebuild_rows();
    show_resting_status();
    emit model_removed(id);
    emit models_changed();
}

void PpocrModelDialog::open_models_folder()
{
    const QString folder = models_dir();
    // The folder may not exist yet; mkpath leaves an existing one as it is.
    QDir().mkpath(folder);
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void PpocrModelDialog::add_local()
{
    PpocrImportForm form(this);
    if (exec_dialog(&form, this) != QDialog::Accepted)
        return;
    import_local(form.name_edit->text().trimmed(), form.det_edit->text().trimmed(), form.rec_edit->text().trimmed(),
                 form.dict_edit->text().trimmed());
}

// Sets importing, which blocks closing and turns off the download, delete and add buttons, then
// hands the work to a background task. It is cleared by on_import_done, or by the outer catch when
// the task is refused.
void PpocrModelDialog::import_local(const QString& name, const QString& det, const QString& rec, const QString& dict)
{
    importing = true;
    status_label->setText(velqa::tr("Checking %1...", PPOCR_MODEL_CONTEXT).arg(name));
    rebuild_rows();
    // The task outlives a dialog destroyed during the exit: its result travels to the GUI thread
    // and reaches the dialog only if it still exists there.
    const QPointer<PpocrModelDialog> dialog(this);
    // A copy, so the task does not reach into the dialog from outside the GUI thread.
    auto work = importer;
    try {
        run_background_task(
            [dialog, work, name, det, rec, dict] {
                QJsonObject record;
                QString error;
                // A failure becomes text and travels with an empty record, which is what
                // on_import_done goes by.
                try {
                    record = work(name, det, rec, dict);
                } catch (const std::exception& failure) {
                    error = QString::fromUtf8(failure.what());
                }
                post_to_application([dialog, record, error] {
                    if (!dialog.isNull())
                        dialog->on_import_done(record, error);
                });
            },
            QStringLiteral("PP-OCR model import"));
    } catch (const std::exception& refused) {
        // A task that was refused will not lead to on_import_done, so importing is taken back
        // here; otherwise the dialog could not be closed.
        importing = false;
        rebuild_rows();
        status_label->setText(model_message_text(QString::fromUtf8(refused.what())));
    }
}

// importing and added_id are set before the rebuild, which reads both: the buttons come back on
// and the new row is outlined. After a failure the record is empty, so added_id is too, and an
// earlier outline goes away.
void PpocrModelDialog::on_import_done(const QJsonObject& record, const QString& error)
{
    importing = false;
    added_id = record.value(QStringLiteral("id")).toString();
    rebuild_rows();
    if (record.isEmpty()) {
        show_resting_status();
        StandardDialog::showMessage(this, velqa::tr("Could not add the model", PPOCR_MODEL_CONTEXT),
                                    model_message_text(error));
        return;
    }
    status_label->setText(
        velqa::tr("%1 is ready.", PPOCR_MODEL_CONTEXT).arg(record.value(QStringLiteral("name")).toString()));
    // After the rebuild's own zero-delay step, which puts back the old scroll position.
    QTimer::singleShot(0, this, [this] { reveal_added_row(); });
    emit models_changed();
}

void PpocrModelDialog::reveal_added_row()
{
    for (int at = 0; at < rows_layout->count(); ++at) {
        // The stretch at the end has no widget: its null stays null through qobject_cast, and the
        // loop moves on.
        auto* row = qobject_cast<ModelRow*>(rows_layout->itemAt(at)->widget());
        if (row == nullptr || !row->is_selected())
            continue;
        // The rows were just replaced: their places must be laid out before the view can go to one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        rows_layout->activate();
        scroll_area->ensureWidgetVisible(row, 0, dialog_px(8));
        return;
    }
}

} // namespace velqa
