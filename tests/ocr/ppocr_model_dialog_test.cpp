// The PP-OCR model dialog on the test desktop: the rows for the catalogue, the installed models
// and the runtime, a download that disables everything but its own Cancel, deletion, the import
// form, and an import that keeps the dialog open and outlives a destroyed dialog.
#include "core/background_tasks.h"
#include "ocr/download/model_downloads.h"
#include "ocr/model_download.h"
#include "ocr/model_locations.h"
#include "ocr/ui/model_messages.h"
#include "ocr/ui/model_row.h"
#include "ocr/ui/ppocr_import_form.h"
#include "ocr/ui/ppocr_model_dialog.h"
#include "tests/engines/ocr/models_folder.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/standard_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>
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
#include <utility>
#include <vector>

namespace velqa::test {
namespace {

namespace fs = std::filesystem;

const QString kModelId = QStringLiteral("ppocr-v6-tiny");

const QByteArray kPrologue = "for last in \"$@\"; do :; done\n";

// Runs act on the next visible top-level window of type Window, from inside its event loop, as
// long as the returned watch lives; a watch that is let go of stays until it has acted.
template <class Window> QTimer* on_next_window(std::function<void(Window&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<Window*>(widget);
            if (window == nullptr || !window->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            act(*window);
            return;
        }
    });
    timer->start();
    return timer;
}

// Answers the next message box with the button of that label.
void answer_next_dialog(const QString& label)
{
    on_next_window<StandardDialog>([label](StandardDialog& dialog) {
        for (const auto& entry : dialog.button_row->entries)
            if (entry.first->text() == label)
                entry.first->click();
    });
}

// Fills the next import form as a user would, then clicks Add when fill leaves it enabled, else
// cancels the form.
void on_next_import_form(const std::function<void(PpocrImportForm&)>& fill)
{
    on_next_window<PpocrImportForm>([fill](PpocrImportForm& form) {
        fill(form);
        if (form.add_button->isEnabled())
            form.add_button->click();
        else
            form.reject();
    });
}

// The text of the next message box while it lives, which it answers with its first button.
class NextMessage {
  public:
    NextMessage()
        : watch_(on_next_window<StandardDialog>([this](StandardDialog& dialog) {
              text = dialog.text_label->text();
              dialog.button_row->entries.front().first->click();
          }))
    {
    }
    ~NextMessage() { delete watch_.data(); }
    NextMessage(const NextMessage&) = delete;
    NextMessage& operator=(const NextMessage&) = delete;

    QString text;

  private:
    QPointer<QTimer> watch_;
};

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
    EXPECT_EQ(dialog.status_label->text(), "The program is preparing an update. Add the model after it has restarted.");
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

// The model files of the set-up's PP-OCRv4 model, laid out as a user may have them.
class LocalModelFiles {
  public:
    LocalModelFiles()
    {
        const fs::path assets = fs::path(third_party_dir().toStdString()) / "ocr-models" / "assets";
        det = assets / "ch_PP-OCRv4_det_infer.onnx";
        rec = assets / "ch_PP-OCRv4_rec_infer.onnx";
        dict = assets / "ppocr_keys_v1.txt";
        classifier = assets / "ch_ppocr_mobile_v2.0_cls_infer.onnx";
    }
    // A folder of the given files (source, stored name), with model.json when manifest is given.
    QString folder(const std::string& name, const std::vector<std::pair<fs::path, std::string>>& files,
                   const std::string& manifest = {}) const
    {
        const fs::path folder = root() / name;
        fs::create_directories(folder);
        for (const auto& [source, stored] : files)
            fs::copy_file(source, folder / stored);
        if (!manifest.empty())
            write_file(folder / "model.json", manifest);
        return QString::fromStdString(folder.string());
    }
    fs::path root() const { return fs::path(sources_.path().toStdString()); }

    fs::path det, rec, dict, classifier;

  private:
    QTemporaryDir sources_;
};

// The way the fault was met: "Add Local Model..." with a folder, through the form, the import
// task and the OCR engine library's real import and load check (the runtime not loaded before).
TEST_F(PpocrModelDialogTest, AddLocalModelTakesAModelFolderOrItsFiles)
{
    add_usable_runtime();
    const LocalModelFiles files;
    struct Case {
        const char* name; // the model's name as the dialog lists it
        std::function<void(PpocrImportForm&)> fill;
    };
    const QString with_manifest =
        files.folder("kept", {{files.det, "d.onnx"}, {files.rec, "r.onnx"}, {files.dict, "keys.txt"}},
                     R"({"name":"Kept model","det":"d.onnx","rec":"r.onnx","dict":"keys.txt"})");
    const QString without_manifest =
        files.folder("PP-OCRv4 chinese", {{files.det, "ch_PP-OCRv4_det_infer.onnx"},
                                          {files.rec, "ch_PP-OCRv4_rec_infer.onnx"},
                                          {files.dict, "ppocr_keys_v1.txt"},
                                          {files.classifier, "ch_ppocr_mobile_v2.0_cls_infer.onnx"}});
    write_file(files.root() / "PP-OCRv4 chinese" / "README.txt", "not a dictionary");
    const Case cases[] = {
        {"Kept model", [&](PpocrImportForm& form) { form.take_folder(with_manifest); }},
        {"PP-OCRv4 chinese", [&](PpocrImportForm& form) { form.take_folder(without_manifest); }},
        {"Picked files",
         [&](PpocrImportForm& form) {
             form.name_edit->setText("Picked files");
             form.take_file(form.det_edit, QString::fromStdString(files.det.string()));
             form.take_file(form.rec_edit, QString::fromStdString(files.rec.string()));
             form.take_file(form.dict_edit, QString::fromStdString(files.dict.string()));
         }},
    };
    ModelDownloads downloads;
    PpocrModelDialog dialog(nullptr, &downloads);
    dialog.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NextMessage failure;
        on_next_import_form(c.fill);
        dialog.add_local();
        ASSERT_TRUE(wait_until([&] { return !dialog.importing; }, 60000));
        EXPECT_EQ(failure.text, QString()) << failure.text.toStdString();
        EXPECT_EQ(dialog.status_label->text(), QString(c.name) + " is ready.");
        EXPECT_NE(row_titled(dialog, c.name), nullptr);
    }
    // The stored copies: the manifest's own names, the found files (the classifier and the
    // readme left behind) and the picked ones.
    QStringList stored;
    for (const QJsonValue& record : installed_models(models_dir()))
        for (const char* key : {"det", "rec", "dict"})
            stored << QFileInfo(record.toObject().value(key).toString()).fileName();
    EXPECT_EQ(stored, (QStringList{"d.onnx", "r.onnx", "keys.txt", "ch_PP-OCRv4_det_infer.onnx",
                                   "ch_PP-OCRv4_rec_infer.onnx", "ppocr_keys_v1.txt", "ch_PP-OCRv4_det_infer.onnx",
                                   "ch_PP-OCRv4_rec_infer.onnx", "ppocr_keys_v1.txt"}));
}

// What keeps a model from being added is said in the interface language: a folder that lacks a
// file, in the form, and the library's failure of an import, in its message box.
TEST_F(PpocrModelDialogTest, WhatKeepsAModelOutIsSaidInTheInterfaceLanguage)
{
    add_usable_runtime();
    const LocalModelFiles files;
    const QString no_recognition = files.folder("half", {{files.det, "det.onnx"}, {files.dict, "keys.txt"}});
    // A folder where the detection model goes, as the fault was first met.
    const QString folder_as_file = files.folder("whole", {{files.det, "det.onnx"}, {files.rec, "rec.onnx"}});
    struct Case {
        const char* language;
        const char* note;
        const char* copy_failure; // %1: the folder
    } cases[] = {
        {"en", "The folder holds no recognition model: an .onnx file with “rec” in its name.",
         "Could not copy %1: Is a directory"},
        {"ja", "フォルダーに認識モデル（名前に “rec” を含む .onnx ファイル）がありません。",
         "%1 をコピーできませんでした: Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(set_language(c.language));
        ModelDownloads downloads;
        PpocrModelDialog dialog(nullptr, &downloads);
        dialog.show();
        QString note;
        bool add_enabled = true;
        on_next_import_form([&](PpocrImportForm& form) {
            form.take_folder(no_recognition);
            note = form.folder_note->isVisible() ? form.folder_note->text() : QString();
            add_enabled = form.add_button->isEnabled();
        });
        dialog.add_local();
        EXPECT_EQ(note, QString::fromUtf8(c.note));
        EXPECT_FALSE(add_enabled) << "a folder without its files leaves nothing to add";

        const NextMessage failure;
        on_next_import_form([&](PpocrImportForm& form) {
            form.name_edit->setText("Folder as file");
            form.det_edit->setText(folder_as_file);
            form.rec_edit->setText(QString::fromStdString(files.rec.string()));
        });
        dialog.add_local();
        ASSERT_TRUE(wait_until([&] { return !dialog.importing; }, 60000));
        EXPECT_EQ(failure.text, QString::fromUtf8(c.copy_failure).arg(folder_as_file));
    }
    ASSERT_TRUE(set_language("en"));
    EXPECT_TRUE(installed_models(models_dir()).isEmpty());
}

// The library's texts as the dialog shows them: each fixed text with its parts in place, a part
// that is a library text itself turned too, and a text the table does not know as it stands.
TEST(ModelMessages, LibraryTextsBecomeInterfaceTexts)
{
    ASSERT_TRUE(set_language("en"));
    const struct {
        const char* library;
        const char* shown;
    } cases[] = {
        {"复制 /home/u/a 失败: b 失败: c/x.onnx 失败: Invalid argument",
         "Could not copy /home/u/a 失败: b 失败: c/x.onnx: Invalid argument"},
        {"模型名称不能为空", "The model needs a name."},
        {"运行库就位失败: 清单里没有本机架构的运行库",
         "Could not put the runtime in place: the catalogue has no runtime for this machine"},
        {"字典有 2 个字符，识别模型输出 6625 类，二者对不上",
         "The dictionary has 2 characters but the recognition model gives 6625 classes: they do not belong together."},
        {"文件名无效: /m/%1.onnx", "The file name cannot be used: /m/%1.onnx"},
        {"path contains invalid UTF-8 characters", "A path contains characters that are not valid UTF-8."},
        {"Failed to load model because protobuf parsing failed.",
         "Failed to load model because protobuf parsing failed."},
        {"模型名称不能为空 ", "模型名称不能为空 "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model_message_text(QString::fromUtf8(c.library)), QString::fromUtf8(c.shown)) << c.library;
    ASSERT_TRUE(set_language("zh"));
    EXPECT_EQ(model_message_text(QString::fromUtf8("复制 /m/x 失败: Invalid argument")),
              QString::fromUtf8("复制 /m/x 失败：Invalid argument"));
    ASSERT_TRUE(set_language("en"));
}

} // namespace
} // namespace velqa::test
