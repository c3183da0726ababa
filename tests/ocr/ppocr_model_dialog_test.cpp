// The PP-OCR model dialog on the test desktop: the rows for the catalogue, the installed models
// and the runtime, a download that disables everything but its own Cancel, deletion, the import
// form, and an import that keeps the dialog open and outlives a destroyed dialog.
#include "core/background_tasks.h"
#include "ocr/download/model_downloads.h"
#include "ocr/model_download.h"
#include "ocr/model_locations.h"
#include "ocr/ui/model_row.h"
#include "ocr/ui/ppocr_import_form.h"
#include "ocr/ui/ppocr_model_dialog.h"
#include "tests/engines/ocr/models_folder.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace velqa::test {
namespace {

namespace fs = std::filesystem;

const QString kModelId = QStringLiteral("ppocr-v6-tiny");

const QByteArray kPrologue = "for last in \"$@\"; do :; done\n";

// Answers the next message box with the button of that label, from inside its event loop.
void answer_next_dialog(const QString& label)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, label] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<StandardDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            for (const auto& entry : dialog->button_row->entries)
                if (entry.first->text() == label)
                    entry.first->click();
            return;
        }
    });
    timer->start();
}

QList<ModelRow*> rows_of(const PpocrModelDialog& dialog)
{
    QList<ModelRow*> rows;
    for (int at = 0; at < dialog.rows_layout->count(); ++at)
        if (auto* row = qobject_cast<ModelRow*>(dialog.rows_layout->itemAt(at)->widget()))
            rows << row;
    return rows;
}

ModelRow* row_titled(const PpocrModelDialog& dialog, const QString& title)
{
    for (ModelRow* row : rows_of(dialog))
        if (row->title_label->text() == title)
            return row;
    return nullptr;
}

class PpocrModelDialogTest : public ::testing::Test {
  protected:
    // The download road is tested as a build that names its hosts; the test build names none.
    void SetUp() override
    {
        set_models_dir_override(models_.path());
        set_download_hosts_configured_override(true);
    }
    void TearDown() override
    {
        set_models_dir_override({});
        set_download_hosts_configured_override({});
    }

    fs::path models() const { return fs::path(models_.path().toStdString()); }
    void add_usable_runtime() const
    {
        QFile::copy(third_party_dir() + "/onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1",
                    QDir(models_.path()).filePath(ONNX_RUNTIME_FILE_NAME));
    }
    QString catalogue_name(const QString& id) const { return find_catalog_model(id)->value("name").toString(); }

    Sandbox sandbox_;
    QTemporaryDir models_;
};

TEST_F(PpocrModelDialogTest, ListsTheRuntimeTheCatalogueAndTheInstalledModels)
{
    ModelDownloads downloads;
    {
        PpocrModelDialog dialog(nullptr, &downloads);
        ModelRow* runtime = row_titled(dialog, "ONNX Runtime");
        ASSERT_NE(runtime, nullptr) << "no usable runtime: its row comes first";
        EXPECT_EQ(rows_of(dialog).first(), runtime);
        EXPECT_TRUE(runtime->caption->text().endsWith("Not downloaded"));
        EXPECT_EQ(runtime->button->text(), "Download");
    }

    add_usable_runtime();
    add_model_folder(models(), "tiny", manifest_json("Tiny copy", R"(,"catalog_id":"ppocr-v6-tiny")"));
    add_model_folder(models(), "mine", manifest_json("My model"));
    PpocrModelDialog dialog(nullptr, &downloads);
    EXPECT_EQ(row_titled(dialog, "ONNX Runtime"), nullptr);
    const int catalogue = model_catalog().value("models").toArray().size();
    EXPECT_EQ(rows_of(dialog).size(), catalogue + 1);
    ModelRow* tiny = row_titled(dialog, catalogue_name(kModelId));
    ASSERT_NE(tiny, nullptr);
    qint64 size = 0;
    for (const QJsonValue& file : find_catalog_model(kModelId)->value("files").toArray())
        size += file["size"].toInteger();
    EXPECT_EQ(tiny->caption->text(),
              "Chinese, English · " + PpocrModelDialog::format_megabytes(size) + " · Downloaded");
    EXPECT_EQ(tiny->button->text(), "Delete");
    ModelRow* mine = row_titled(dialog, "My model");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->caption->text(), "Added manually");
    ModelRow* other = row_titled(dialog, catalogue_name("ppocr-v5-mobile"));
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->caption->text().endsWith(" · Not downloaded"));
    // Every language code of the catalogue is named.
    const std::pair<const char*, const char*> languages[] = {
        {"ppocr-v5-mobile", "Chinese, Japanese, English · "},
        {"ppocr-v5-korean", "Korean, English · "},
        {"ppocr-v5-latin", "Latin-script languages · "},
        {"ppocr-v5-eslav", "Cyrillic, English · "},
        {"ppocr-v5-thai", "Thai, English · "},
        {"ppocr-v5-greek", "Greek, English · "},
    };
    for (const auto& [id, caption] : languages) {
        SCOPED_TRACE(id);
        ModelRow* row = row_titled(dialog, catalogue_name(id));
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->caption->text().startsWith(caption)) << row->caption->text().toStdString();
    }

    // "No" keeps the model; "Yes" deletes it and says so, the removal first.
    QStringList signals_seen;
    QObject::connect(&dialog, &PpocrModelDialog::model_removed,
                     [&](const QString& id) { signals_seen << "removed " + id; });
    QObject::connect(&dialog, &PpocrModelDialog::models_changed, [&] { signals_seen << "changed"; });
    answer_next_dialog("No");
    mine->button->click();
    EXPECT_TRUE(signals_seen.isEmpty());
    EXPECT_TRUE(fs::exists(models() / "mine"));
    answer_next_dialog("Yes");
    row_titled(dialog, "My model")->button->click();
    EXPECT_EQ(signals_seen, QStringList({"removed mine", "changed"}));
    EXPECT_FALSE(fs::exists(models() / "mine"));
    EXPECT_EQ(row_titled(dialog, "My model"), nullptr);
}

// An import held until the test lets it go. The worker waits on a condition the release
// signals, never longer than 30 s so that a fault cannot hang the run; the state is shared, so a
// worker that wakes after the test is safe.
class HeldImport {
  public:
    // The import, once let go, fails as an invalid model would.
    void fail_when_released() { state_->fail = true; }

    void release()
    {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }

    std::function<QJsonObject(const QString&, const QString&, const QString&, const QString&)> importer()
    {
        return [state = state_](const QString& name, const QString&, const QString&, const QString&) {
            {
                std::unique_lock lock(state->mutex);
                state->changed.wait_for(lock, std::chrono::seconds(30), [&] { return state->released; });
            }
            if (state->fail.load())
                throw std::runtime_error("模型文件无效");
            return QJsonObject{{"id", "imported"}, {"name", name}};
        };
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        std::atomic<bool> fail{false};
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(PpocrModelDialogTest, ABuildWithoutDownloadHostsOffersOnlyLocalModels)
{
    set_download_hosts_configured_override(false);
    add_model_folder(models(), "mine", manifest_json("My model"));
    ModelDownloads downloads;
    PpocrModelDialog dialog(nullptr, &downloads);
    dialog.show();

    const QString withheld_line =
        "Downloads are not set up in this build. Add a model from local files with “Add Local Model...”.";
    EXPECT_EQ(dialog.status_label->text(), withheld_line);
    int withheld = 0;
    for (ModelRow* row : rows_of(dialog)) {
        SCOPED_TRACE(row->title_label->text().toStdString());
        ASSERT_NE(row->button, nullptr);
        const bool download = row->button->text() == "Download";
        EXPECT_EQ(row->button->isEnabled(), !download) << "only the rows of local models still act";
        withheld += download ? 1 : 0;
    }
    EXPECT_GT(withheld, 0);
    EXPECT_TRUE(dialog.add_button->isEnabled());

    // Deleting a model, or an import that fails, leaves the reason in place.
    answer_next_dialog("Yes");
    row_titled(dialog, "My model")->button->click();
    ASSERT_EQ(row_titled(dialog, "My model"), nullptr);
    EXPECT_EQ(dialog.status_label->text(), withheld_line);
    HeldImport failing;
    failing.fail_when_released();
    failing.release();
    dialog.importer = failing.importer();
    answer_next_dialog("OK");
    dialog.import_local("Broken", "/m/det.onnx", "/m/rec.onnx", "");
    ASSERT_TRUE(wait_until([&] { return !dialog.importing; }));
    EXPECT_EQ(dialog.status_label->text(), withheld_line);
}

TEST(ModelDownloadHosts, AnAddressIsOfferedOnlyOnAHostThatCanAnswer)
{
    struct Case {
        const char* url;
        bool offered;
    };
    for (const Case& c :
         {Case{"https://downloads.invalid/models/a.onnx", false}, Case{"https://invalid/a", false},
          Case{"https://mirror.downloads.invalid/a", false}, Case{"", false}, Case{"not an address", false},
          Case{"https://models.example.org/a.onnx", true}, Case{"https://invalid.example.org/a", true}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(is_download_address_configured(QString::fromLatin1(c.url)), c.offered);
    }
}

TEST_F(PpocrModelDialogTest, ADownloadLeavesOnlyItsCancelWorking)
{
    add_usable_runtime();
    add_model_folder(models(), "mine", manifest_json("My model"));
    ScriptedHelper helper(kPrologue + helper_event_line("progress", R"({"received":1048576,"total":4194304})") +
                          "read line\n" + helper_event_line("error", R"({"code":"cancelled"})") + "exit 1\n");
    ModelDownloads downloads;
    PpocrModelDialog dialog(nullptr, &downloads);
    dialog.show();

    dialog.start_download("no-such-model");
    EXPECT_EQ(dialog.status_label->text(), "Could not start the download.");

    row_titled(dialog, catalogue_name(kModelId))->button->click();
    ASSERT_NE(dialog.download_row, nullptr);
    EXPECT_EQ(dialog.download_row->button->text(), "Cancel");
    EXPECT_EQ(dialog.download_row->progress_bar->maximum(), 0) << "busy until the first report";
    for (ModelRow* row : rows_of(dialog)) {
        SCOPED_TRACE(row->title_label->text().toStdString());
        EXPECT_EQ(row->button->isEnabled(), row == dialog.download_row);
    }
    EXPECT_FALSE(dialog.add_button->isEnabled());

    ASSERT_TRUE(wait_until([&] { return dialog.download_row->progress_bar->maximum() == 1000; }));
    EXPECT_EQ(dialog.download_row->progress_bar->value(), 250);
    EXPECT_EQ(dialog.download_row->progress_caption->text(), "1.0 MB / 4.0 MB");

    dialog.download_row->button->click();
    ASSERT_TRUE(wait_until([&] { return !downloads.download->is_running() && dialog.download_row == nullptr; }));
    EXPECT_EQ(dialog.status_label->text(), "The download was cancelled.");
    for (ModelRow* row : rows_of(dialog))
        EXPECT_TRUE(row->button->isEnabled());
    EXPECT_TRUE(dialog.add_button->isEnabled());
}

TEST_F(PpocrModelDialogTest, ADialogShownAgainFollowsTheRegistryAgain)
{
    add_usable_runtime();
    // Of two records of one catalogue model, the later in the list is the one shown.
    add_model_folder(models(), "a-first", manifest_json("First copy", R"(,"catalog_id":"ppocr-v5-mobile")"));
    add_model_folder(models(), "b-second", manifest_json("Second copy", R"(,"catalog_id":"ppocr-v5-mobile")"));
    ScriptedHelper helper(kPrologue + "read line\n" + helper_event_line("error", R"({"code":"cancelled"})") +
                          "exit 1\n");
    ModelDownloads downloads;
    PpocrModelDialog dialog(nullptr, &downloads);
    QSignalSpy removed(&dialog, &PpocrModelDialog::model_removed);
    answer_next_dialog("Yes");
    row_titled(dialog, catalogue_name("ppocr-v5-mobile"))->button->click();
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.first().first().toString(), "b-second");
    ASSERT_EQ(installed_models(models_dir()).size(), 1);
    EXPECT_EQ(installed_models(models_dir()).at(0).toObject().value("id").toString(), "a-first");

    dialog.show();
    dialog.done(QDialog::Rejected);
    EXPECT_FALSE(dialog.attached);
    ASSERT_TRUE(downloads.start(kModelId));
    EXPECT_EQ(dialog.download_row, nullptr) << "a closed dialog follows nothing";
    dialog.show();
    EXPECT_TRUE(dialog.attached);
    ASSERT_NE(dialog.download_row, nullptr);
    EXPECT_EQ(dialog.download_row->title_label->text(), catalogue_name(kModelId));
    downloads.cancel();
    ASSERT_TRUE(wait_until([&] { return !downloads.download->is_running(); }));
}

TEST_F(PpocrModelDialogTest, ProgressShowsTheSpeedOnceThereIsOne)
{
    ModelRow row("Model", "caption", "Cancel", true, nullptr);
    row.show_progress(3 * 1048576, 10 * 1048576, std::nullopt);
    EXPECT_EQ(row.progress_caption->text(), "3.0 MB / 10.0 MB");
    EXPECT_EQ(row.progress_bar->value(), 300);
    row.show_progress(5 * 1048576, 10 * 1048576, 1.5 * 1048576);
    EXPECT_EQ(row.progress_caption->text(), "5.0 MB / 10.0 MB · 1.5 MB/s");
}

TEST_F(PpocrModelDialogTest, TheImportFormNeedsANameAndBothModels)
{
    PpocrImportForm form;
    struct Case {
        const char* name;
        const char* det;
        const char* rec;
        bool enabled;
    };
    const Case cases[] = {
        {"", "", "", false},
        {"Korean", "/m/det.onnx", "", false},
        {"  ", "/m/det.onnx", "/m/rec.onnx", false},
        {"Korean", " ", "/m/rec.onnx", false},
        {"Korean", "/m/det.onnx", "/m/rec.onnx", true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.name) + "|" + row.det + "|" + row.rec);
        form.name_edit->setText(row.name);
        form.det_edit->setText(row.det);
        form.rec_edit->setText(row.rec);
        EXPECT_EQ(form.add_button->isEnabled(), row.enabled);
    }

    form.name_edit->clear();
    form.take_file(form.rec_edit, "/models/korean_rec.onnx");
    EXPECT_EQ(form.name_edit->text(), "korean_rec");
    form.take_file(form.rec_edit, "/models/other.v2.onnx");
    EXPECT_EQ(form.name_edit->text(), "korean_rec") << "a given name stays";
    form.name_edit->clear();
    form.take_file(form.det_edit, "/models/korean_det.onnx");
    EXPECT_TRUE(form.name_edit->text().isEmpty());
}

TEST_F(PpocrModelDialogTest, AnImportKeepsTheDialogOpenUntilItEnds)
{
    add_usable_runtime();
    ModelDownloads downloads;
    PpocrModelDialog dialog(nullptr, &downloads);
    HeldImport held;
    dialog.importer = held.importer();
    QSignalSpy changed(&dialog, &PpocrModelDialog::models_changed);
    dialog.show();

    dialog.import_local("Korean", "/m/det.onnx", "/m/rec.onnx", "");
    EXPECT_EQ(dialog.status_label->text(), "Checking Korean...");
    EXPECT_FALSE(dialog.add_button->isEnabled());
    for (ModelRow* row : rows_of(dialog))
        EXPECT_FALSE(row->button->isEnabled());
    dialog.reject();
    dialog.done(QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible()) << "closed during an import";

    held.release();
    ASSERT_TRUE(wait_until([&] { return !dialog.importing; }));
    EXPECT_EQ(dialog.status_label->text(), "Korean is ready.");
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(dialog.add_button->isEnabled());
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PpocrModelDialogTest, AnAddedModelIsScrolledIntoViewAndSelected)
{
    add_usable_runtime();
    for (int i = 0; i < 8; ++i)
        add_model_folder(models(), "local" + std::to_string(i), manifest_json("Local " + std::to_string(i)));
    ModelDownloads downloads;
    PpocrModelDialog dialog(nullptr, &downloads);
    dialog.importer = [this](const QString& name, const QString&, const QString&, const QString&) {
        add_model_folder(models(), "zz-added", manifest_json(name.toStdString()));
        return QJsonObject{{"id", "zz-added"}, {"name", name}};
    };
    // As on a screen too low for the whole list: the dialog keeps its height and the list scrolls.
    dialog.setFixedHeight(dialog.minimumSizeHint().height() + 60);
    dialog.show();
    ASSERT_TRUE(wait_until([&] { return dialog.isVisible() && dialog.scroll_area->viewport()->height() > 0; }));
    dialog.import_local("Added model", "/m/det.onnx", "/m/rec.onnx", "");
    ASSERT_TRUE(wait_until([&] { return !dialog.importing; }));
    ASSERT_NE(row_titled(dialog, "Added model"), nullptr);
    const auto in_view = [&] {
        const ModelRow* row = row_titled(dialog, "Added model");
        const QRect place(row->mapTo(dialog.scroll_area->viewport(), QPoint(0, 0)), row->size());
        return dialog.content->height() > dialog.scroll_area->viewport()->height() &&
               dialog.scroll_area->viewport()->rect().contains(place);
    };
    EXPECT_TRUE(wait_until(in_view)) << "the list does not overflow or the row is out of view";
    for (ModelRow* row : rows_of(dialog))
        EXPECT_EQ(row->is_selected(), row->title_label->text() == "Added model")
            << row->title_label->text().toStdString();
    EXPECT_EQ(dialog.status_label->text(), "Added model is ready.");
}

TEST_F(PpocrModelDialogTest, AnImportRefusedDuringAnUpdateSaysSoAndFreesTheDialog)
{
    add_usable_runtime();
    ModelDownloads downloads;
    PpocrModelDialog dialog(nullptr, &downloads);
    HeldImport held;
    held.release();
    dialog.importer = held.importer();
    dialog.show();
    ASSERT_TRUE(begin_update_preparation());
    dialog.import_local("Korean", "/m/det.onnx", "/m/rec.onnx", "");
    end_update_preparation();
    EXPECT_FALSE(dialog.importing);
    EXPECT_EQ(dialog.status_label->text(), "Application is preparing to update");
    EXPECT_TRUE(dialog.add_button->isEnabled());
    for (ModelRow* row : rows_of(dialog))
        EXPECT_TRUE(row->button->isEnabled());
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PpocrModelDialogTest, AnImportThatEndsAfterItsDialogTouchesNothing)
{
    ModelDownloads downloads;
    HeldImport held;
    auto* dialog = new PpocrModelDialog(nullptr, &downloads);
    dialog->importer = held.importer();
    dialog->import_local("Korean", "/m/det.onnx", "/m/rec.onnx", "");
    delete dialog;
    held.release();
    ASSERT_TRUE(wait_until([] { return !background_tasks_running(); }));
    // The posted result arrives after the task ended; it must find no dialog to call.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace
} // namespace velqa::test
