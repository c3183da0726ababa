// Pictures of the PP-OCR model dialog (models installed, a download with its speed, the import
// form with files and with a model folder, a failure) in the light and the dark theme, for review:
//   ppocr_model_dialog_gallery <folder> [100|150]   (150: the whole program at a 1.5 display scale)
#include "ocr/download/model_downloads.h"
#include "ocr/model_download.h"
#include "ocr/model_locations.h"
#include "ocr/ui/model_row.h"
#include "ocr/ui/ppocr_import_form.h"
#include "ocr/ui/ppocr_model_dialog.h"
#include "tests/engines/ocr/models_folder.h"
#include "tests/support/gallery_page.h"
#include "tests/support/painted.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Lets the window manager place the window, then takes its picture once it has painted at its
// size.
QImage settled_grab(QApplication& app, QWidget& window)
{
    window.show();
    const QSize size = window.size();
    QDeadlineTimer settled(3000);
    do {
        app.processEvents(QEventLoop::AllEvents, 20);
        if (window.size() != size)
            window.resize(size);
    } while (window.size() != size && !settled.hasExpired());
    return velqa::test::painted_grab(&window);
}

} // namespace

int main(int argc, char** argv)
{
    const int percent = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    if (percent != 100)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(percent / 100.0));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("ppocr_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings kit;
    velqa::UIThemeManager::instance()->init(&kit, &app);

    QTemporaryDir models;
    velqa::set_models_dir_override(models.path());
    const std::filesystem::path root(models.path().toStdString());
    velqa::test::add_model_folder(root, "tiny",
                                  velqa::test::manifest_json("PP-OCRv6 tiny", R"(,"catalog_id":"ppocr-v6-tiny")"));
    velqa::test::add_model_folder(root, "korean", velqa::test::manifest_json("Korean (local)"));
    velqa::test::write_file(root / "half" / "korean_det.onnx", "d");
    velqa::ModelDownloads downloads;

    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        QList<velqa::test::GalleryShot> shots;
        {
            velqa::PpocrModelDialog dialog(nullptr, &downloads);
            shots.append({"Models installed", settled_grab(app, dialog)});
        }
        {
            velqa::PpocrModelDialog dialog(nullptr, &downloads);
            // A row as the download shows it, with a report and its speed.
            for (int at = 0; at < dialog.rows_layout->count(); ++at) {
                auto* row = qobject_cast<velqa::ModelRow*>(dialog.rows_layout->itemAt(at)->widget());
                if (row == nullptr || row->title_label->text() != "PP-OCRv5 mobile")
                    continue;
                auto* shown = new velqa::ModelRow(row->title_label->text(),
                                                  "Chinese, Japanese, English · 16.4 MB · Downloading...", "Cancel",
                                                  true, dialog.content);
                shown->show_progress(6 * 1048576 + 314572, 16 * 1048576 + 419430, 2.4 * 1048576);
                dialog.rows_layout->replaceWidget(row, shown);
                row->hide();
                row->deleteLater();
                velqa::apply_dialog_scale_recursive(dialog.content);
            }
            // While it runs, every other action waits.
            for (auto* row : dialog.content->findChildren<velqa::ModelRow*>())
                if (row->progress_bar == nullptr && row->button != nullptr)
                    row->button->setEnabled(false);
            dialog.add_button->setEnabled(false);
            shots.append({"Downloading", settled_grab(app, dialog)});
        }
        {
            velqa::PpocrImportForm form;
            form.take_file(form.det_edit, "/home/user/models/korean_det.onnx");
            form.take_file(form.rec_edit, "/home/user/models/korean_rec.onnx");
            shots.append({"Add Local Model", settled_grab(app, form)});
        }
        {
            velqa::PpocrImportForm form;
            form.take_folder(QString::fromStdString((root / "korean").string()));
            shots.append({"A model folder taken", settled_grab(app, form)});
        }
        {
            velqa::PpocrImportForm form;
            form.take_folder(QString::fromStdString((root / "half").string()));
            shots.append({"A folder without its recognition model", settled_grab(app, form)});
        }
        {
            velqa::PpocrModelDialog dialog(nullptr, &downloads);
            dialog.set_status("Could not download the model. Check your network connection and try again.");
            shots.append({"A failed download", settled_grab(app, dialog)});
        }
        {
            // A build without download hosts, a model just added from local files below the rows
            // the dialog opened with: scrolled to and outlined.
            velqa::set_download_hosts_configured_override(false);
            velqa::PpocrModelDialog dialog(nullptr, &downloads);
            dialog.importer = [&](const QString& name, const QString&, const QString&, const QString&) {
                velqa::test::add_model_folder(root, "added", velqa::test::manifest_json(name.toStdString()));
                return QJsonObject{{"id", "added"}, {"name", name}};
            };
            dialog.show();
            app.processEvents(QEventLoop::AllEvents, 50);
            dialog.import_local(QStringLiteral("Added from files"), "/m/det.onnx", "/m/rec.onnx", QString());
            for (QDeadlineTimer done(5000); dialog.importing && !done.hasExpired();)
                app.processEvents(QEventLoop::AllEvents, 20);
            shots.append({"Just added, no download hosts", settled_grab(app, dialog)});
            std::filesystem::remove_all(root / "added");
            velqa::set_download_hosts_configured_override({});
        }
        const QImage page = velqa::test::compose_gallery_page(
            QStringLiteral("PP-OCR model dialog: %1, %2 %").arg(theme).arg(percent), shots);
        const QString file =
            QStringLiteral("%1/ppocr_model_dialog_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
        page.save(file);
        std::printf("%s\n", qPrintable(file));
    }
    velqa::set_models_dir_override({});
    return 0;
}
