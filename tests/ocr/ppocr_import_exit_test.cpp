// The application quitting while the model dialog imports a model: the modal dialog returns and
// is destroyed while the import still runs, and the import's late result must touch nothing of
// it. The dialog's code is built with AddressSanitizer here, so a late call into the destroyed
// dialog fails the run.
#include "core/background_tasks.h"
#include "ocr/download/model_downloads.h"
#include "ocr/model_locations.h"
#include "ocr/ui/ppocr_model_dialog.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace velqa::test {
namespace {

TEST(PpocrImportExit, AResultAfterTheDialogIsGoneTouchesNothing)
{
    Sandbox sandbox;
    QTemporaryDir models;
    set_models_dir_override(models.path());
    ModelDownloads downloads;
    std::atomic<bool> released{false};
    std::atomic<bool> finished{false};
    {
        PpocrModelDialog dialog(nullptr, &downloads);
        dialog.importer = [&](const QString& name, const QString&, const QString&, const QString&) {
            while (!released.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            finished = true;
            return QJsonObject{{"id", "late"}, {"name", name}};
        };
        // Quitting ends the modal loop; the dialog goes with the scope that ran it.
        QTimer::singleShot(0, &dialog, [&dialog] {
            dialog.import_local("Korean", "/m/det.onnx", "/m/rec.onnx", "");
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.setResult(QDialog::Rejected); });
        });
        QTimer::singleShot(20, [] { QApplication::exit(0); });
        dialog.show();
        QApplication::exec();
        EXPECT_TRUE(dialog.importing);
    }
    released = true;
    ASSERT_TRUE(wait_until([] { return !background_tasks_running(); }));
    EXPECT_TRUE(finished.load());
    // The posted result is delivered now, to no dialog.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    set_models_dir_override({});
}

} // namespace
} // namespace velqa::test
