// What a model folder the user picked gives the import: the files its model.json names, or the
// detection and recognition models and the dictionary found by the words of their names, and
// why a folder gives none.
#include "ocr/model_folder_files.h"
#include "tests/engines/ocr/models_folder.h"

#include <QDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velqa::test {
namespace {

namespace fs = std::filesystem;

// A role needs a whole word of the name and the right extension: "record" does not count as rec,
// det.txt is no model and keys.onnx is no dictionary. Case is ignored, as Detection.ONNX shows. A
// name with words for both models, such as det_rec.onnx, gets no role.
TEST(ModelFolderFiles, TheWordsOfANameGiveItsRole)
{
    const struct {
        const char* name;
        ModelFileRole role;
    } cases[] = {
        {"ch_PP-OCRv4_det_infer.onnx", ModelFileRole::detection},
        {"Detection.ONNX", ModelFileRole::detection},
        {"korean_PP-OCRv5_rec_mobile.onnx", ModelFileRole::recognition},
        {"recognizer.onnx", ModelFileRole::recognition},
        {"ch_ppocr_mobile_v2.0_cls_infer.onnx", ModelFileRole::none},
        {"det_rec.onnx", ModelFileRole::none},
        {"decrypt.onnx", ModelFileRole::none},
        {"record.onnx", ModelFileRole::none},
        {"ppocr_keys_v1.txt", ModelFileRole::dictionary},
        {"en_dict.txt", ModelFileRole::dictionary},
        {"vocab.txt", ModelFileRole::dictionary},
        {"README.txt", ModelFileRole::none},
        {"det.txt", ModelFileRole::none},
        {"keys.onnx", ModelFileRole::none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model_file_role(QString::fromUtf8(c.name)), c.role) << c.name;
}

// Builds the folders the import is pointed at. Each call makes a new numbered one, so files of one
// case cannot turn up in the next.
class PickedFolder : public ModelsFolder {
  protected:
    QString folder_of(const std::vector<std::string>& files, const std::string& manifest = {})
    {
        const fs::path folder = models / ("picked" + std::to_string(++made_));
        fs::create_directories(folder);
        // The content is just the file's name, so the expected answers cannot depend on loading a
        // model.
        for (const std::string& file : files)
            write_file(folder / file, file);
        // An empty manifest text means no model.json at all, not an empty one.
        if (!manifest.empty())
            write_file(folder / "model.json", manifest);
        return QString::fromStdString(folder.string());
    }
    int made_ = 0;
};

TEST_F(PickedFolder, AFolderGivesItsFilesOrSaysWhyNot)
{
    const std::string det = "ch_det.onnx", rec = "ch_rec.onnx";
    // Each row has a single expected problem. An empty folder lacks both models and reports the
    // detection one. Where a manifest exists it decides alone: the unparsable one is reported
    // although both models could be found by name, and a missing file it names counts against the
    // manifest, not as no_recognition.
    const struct {
        const char* name;
        std::vector<std::string> files;
        std::string manifest;
        ModelFolderProblem problem;
    } cases[] = {
        {"empty", {}, {}, ModelFolderProblem::no_detection},
        {"detection only", {det, "keys.txt"}, {}, ModelFolderProblem::no_recognition},
        {"two detections", {det, "other_det.onnx", rec}, {}, ModelFolderProblem::several_detections},
        {"two recognitions", {det, rec, "en_rec.onnx"}, {}, ModelFolderProblem::several_recognitions},
        {"two dictionaries", {det, rec, "a_dict.txt", "b_dict.txt"}, {}, ModelFolderProblem::several_dictionaries},
        {"a manifest that does not parse", {det, rec}, "{\"name\":", ModelFolderProblem::unreadable_manifest},
        {"a manifest naming a missing file",
         {det},
         R"({"name":"M","det":"ch_det.onnx","rec":"gone.onnx"})",
         ModelFolderProblem::unreadable_manifest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModelFolderFiles found = model_folder_files(folder_of(c.files, c.manifest));
        EXPECT_EQ(found.problem, c.problem);
    }
    // A path that exists but is a regular file has its own answer, distinct from an empty folder.
    write_file(models / "a file", "x");
    EXPECT_EQ(model_folder_files(QString::fromStdString((models / "a file").string())).problem,
              ModelFolderProblem::unreadable);

    // Without a manifest: the folder's name, the two models, no dictionary beside a readme.
    const QString plain = folder_of({det, rec, "README.txt", "cls.onnx"});
    // README.txt and cls.onnx have no role and do not get in the way. A missing dictionary is not
    // a problem: dict stays empty and the problem is none.
    const ModelFolderFiles found = model_folder_files(plain);
    EXPECT_EQ(found.problem, ModelFolderProblem::none);
    EXPECT_EQ(found.name, QDir(plain).dirName());
    EXPECT_EQ(found.det, QDir(plain).filePath(QString::fromStdString(det)));
    EXPECT_EQ(found.rec, QDir(plain).filePath(QString::fromStdString(rec)));
    EXPECT_TRUE(found.dict.isEmpty());

    // With one: its name and the files it names, whatever their names say.
    const QString kept =
        folder_of({"a.onnx", "b.onnx", "c.txt"}, R"({"name":"Kept","det":"a.onnx","rec":"b.onnx","dict":"c.txt"})");
    // Neither a.onnx nor b.onnx holds a word for a role, so going by names would find no detection
    // model here.
    const ModelFolderFiles named = model_folder_files(kept);
    EXPECT_EQ(named.problem, ModelFolderProblem::none);
    EXPECT_EQ(named.name, "Kept");
    EXPECT_EQ(
        QStringList({named.det, named.rec, named.dict}),
        QStringList({QDir(kept).filePath("a.onnx"), QDir(kept).filePath("b.onnx"), QDir(kept).filePath("c.txt")}));
}

} // namespace
} // namespace velqa::test
