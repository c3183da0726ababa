// Manifests, the file-name rule, folder discovery, the catalogue and the flat records that the
// installer builds on, on real folders.
#include "engine_state.h"
#include "engines/ocr/include/ppocr.h"
#include "model_catalog.h"
#include "model_manifest.h"
#include "ocr_error.h"
#include "tests/engines/ocr/models_folder.h"
#include "tests/support/test_env.h"
#include "utf8.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace velqa::ocr {
namespace {

using namespace velqa::test;

// Parsing and writing are checked apart: a table of texts that must or must not parse, then the
// exact bytes written for a manifest without its optional fields and for one with both.
TEST(Manifest, ReadsStrictlyAndWritesItsOwnForm)
{
    // Accepted are keys in another order, unknown keys, an empty name and trailing JSON
    // whitespace. Refused are a leading byte order mark, anything after the closing brace, a
    // repeated key, a missing rec, a number where a string belongs, and an escaped lone surrogate,
    // which stands for no character.
    struct Case {
        std::string text;
        bool parses;
    } cases[] = {
        {R"({"name":"n","det":"d","rec":"r","dict":null})", true},
        {R"({"extra":[1,{"x":2}],"rec":"r","det":"d","name":""} )"
         "\r\n\t",
         true},
        {"\xEF\xBB\xBF"
         R"({"name":"n","det":"d","rec":"r"})",
         false},
        {R"({"name":"n","det":"d","rec":"r"}{})", false},
        {R"({"name":"n","det":"d","rec":"r"} x)", false},
        {R"({"name":"n","name":"m","det":"d","rec":"r"})", false},
        {R"({"name":"n","det":"d"})", false},
        {R"({"name":1,"det":"d","rec":"r"})", false},
        {R"({"name":"n","det":"d","rec":"r","catalog_id":5})", false},
        {R"({"name":"\ud800","det":"d","rec":"r"})", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_manifest(c.text).has_value(), c.parses);
    }
    const auto m = parse_manifest(R"({"name":"n","det":"d","rec":"r","dict":null})");
    ASSERT_TRUE(m);
    // A null dict reads the same as an absent one: both leave the optional empty.
    EXPECT_FALSE(m->dict);
    EXPECT_FALSE(m->catalog_id);
    // Empty optionals are left out of the written text, not written as null, so this manifest does
    // not come back in the form it was read from.
    EXPECT_EQ(manifest_text(*m), "{\n  \"name\": \"n\",\n  \"det\": \"d\",\n  \"rec\": \"r\"\n}\n");
    // The quote and the line break in the name must come out escaped, or the written file would
    // not parse again.
    EXPECT_EQ(manifest_text({"a\"b\n", "d", "r", "k.txt", "ppocr-v5-mobile"}),
              "{\n  \"name\": \"a\\\"b\\n\",\n  \"det\": \"d\",\n  \"rec\": \"r\",\n  \"dict\": \"k.txt\",\n"
              "  \"catalog_id\": \"ppocr-v5-mobile\"\n}\n");
}

TEST(FileNames, FollowTheWindowsNameRule)
{
    // The longest name allowed: 64 characters pass, and the same name with one more is refused.
    const std::string sixty_four(64, 'a');
    // Device names are refused in either case and with an extension, but COM0 and CONSOLE are no
    // device names. A trailing dot or space and control characters are refused too, among them
    // U+0085, which is two bytes in UTF-8. Its literal is split before the b because a hex escape
    // would otherwise take the b as another digit.
    struct Case {
        std::string name;
        bool valid;
    } cases[] = {
        {"CON.txt", false},
        {"lpt5", false},
        {"aux", false},
        {"x.", false},
        {"x ", false},
        {".", false},
        {"..", false},
        {"", false},
        {sixty_four + "a", false},
        {"a\xC2\x85"
         "b",
         false},
        {"a:b", false},
        {"a\tb", false},
        {"COM0", true},
        {"CONSOLE", true},
        {".cfg", true},
        {"模型名", true},
        {sixty_four, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ppocr_is_valid_file_name(c.name), c.valid);
    }
}

TEST_F(ModelsFolder, AllocatesFreeFolderNames)
{
    // With x and x-2 both taken, a request for x has to go on to x-3.
    fs::create_directories(models / "x");
    fs::create_directories(models / "x-2");
    // Outer spaces and dots are stripped, and each forbidden character becomes an underscore. A
    // request with nothing left becomes "model", and a device name gets "model_" in front. A
    // hundred characters are cut to 56, which leaves eight for a suffix such as -2 within the
    // limit of 64.
    struct Case {
        std::string requested, name;
    } cases[] = {
        {"  My Model.  ", "My Model"},
        {"a/b:c", "a_b_c"},
        {"...", "model"},
        {"nul", "model_nul"},
        {std::string(100, 'q'), std::string(56, 'q')},
        {"x", "x-3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        const auto [name, path] = ppocr_allocate_model_folder_name(models, c.requested);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(path, models / c.name);
    }
}

TEST_F(ModelsFolder, ListsTheLooseDefaultFirstThenFoldersByLowerCaseName)
{
    // Created out of order, with two names that differ in case alone, so the listing has to sort
    // them and keep both. This needs a file system that tells case apart.
    for (const char* name : {"Zeta", "beta", "Alpha", "alpha"})
        add_model_folder(models, name, manifest_json(name));
    // A folder with this dotted name is left out although its manifest is well formed, so a staged
    // model is not offered as an installed one.
    add_model_folder(models, ".download-ppocr-v5-mobile", manifest_json("staged"));
    // The next three folders are found by name but are no models: one manifest is cut short, one
    // names a det file that does not exist, and one names a det that is a directory.
    add_model_folder(models, "broken", "{\"name\":\"broken\"");
    add_model_folder(models, "no-det", R"({"name":"x","det":"missing.onnx","rec":"rec.onnx"})");
    add_model_folder(models, "det-is-dir", R"({"name":"x","det":"sub","rec":"rec.onnx"})");
    fs::create_directories(models / "det-is-dir" / "sub");
    // The link leads to a complete model but must not be listed, or Zeta would appear twice.
    fs::create_directory_symlink(models / "Zeta", models / "link");

    // Reads the folder anew at each call, so the later calls see the loose files added in between.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& m : ppocr_list_installed_models(models))
            out.push_back(m.id);
        return out;
    };
    // Listing order of "Alpha" and "alpha" is the file system's; compare against a stable sort of it.
    std::vector<std::string> listed = ppocr_model_folder_names(models);
    // Sorted with the same function the listing is checked against, so the expectation follows
    // whatever order the file system gave the two alphas.
    ppocr_sort_folder_names(listed);
    std::vector<std::string> expected;
    for (const auto& n : listed)
        if (n != "broken" && n != "no-det" && n != "det-is-dir")
            expected.push_back(n);
    EXPECT_EQ(names(), expected);
    // Four names left after dropping the three broken folders shows that the folder names already
    // exclude the dotted folder and the link.
    ASSERT_EQ(expected.size(), 4u);
    // Compared in lower case because either of the two alphas may come first.
    EXPECT_EQ(unicode_lower(expected[0]), "alpha");
    EXPECT_EQ(unicode_lower(expected[1]), "alpha");
    EXPECT_EQ(expected[2], "beta");
    EXPECT_EQ(expected[3], "Zeta");

    // One loose file, or a folder in the place of the other, is no loose model.
    write_file(models / kLooseDet, "d");
    fs::create_directories(models / kLooseRec);
    EXPECT_EQ(names().front(), expected.front());
    // The directory has to go before a file can take its name.
    fs::remove(models / kLooseRec);
    write_file(models / kLooseRec, "r");
    const auto all = ppocr_list_installed_models(models);
    // The four folders and the loose pair, which comes first. Having no manifest, the pair still
    // gets a name and a catalogue id, the id of the catalogue's default model.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].id, "");
    EXPECT_EQ(all[0].name, "PP-OCRv6 small");
    EXPECT_EQ(all[0].catalog_id, "ppocr-v6-small");
    EXPECT_FALSE(all[0].dict);
}

TEST(ManifestOrder, StableForEqualLowerCaseForms)
{
    // Plain byte order would put Model before alpha. Comparing lower-case forms puts beta between
    // them, and equal forms keep their input order: Alpha came before alpha, and Model before
    // model.
    std::vector<std::string> names{"beta", "Model", "Alpha", "model", "alpha"};
    ppocr_sort_folder_names(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "alpha", "beta", "Model", "model"}));
}

TEST_F(ModelsFolder, FlatListingAndLookupsWriteInstalledModelJson)
{
    // A folder that does not exist is an empty list, while a path that is not UTF-8 gives null, so
    // a caller can tell the two apart.
    EXPECT_EQ(take(ppocr_list_models((models / "missing").c_str())), "[]");
    EXPECT_EQ(take(ppocr_preferred_model(models.c_str())), "<null>");
    EXPECT_EQ(take(ppocr_list_models("\xff")), "<null>");

    add_model_folder(models, "mine", manifest_json("Mine"));
    EXPECT_EQ(take(ppocr_preferred_model(models.c_str())), take(ppocr_installed_model(models.c_str(), "mine")))
        << "an unclaimed model is chosen when nothing else is installed";
    add_model_folder(models, "v5", manifest_json("v5", R"(,"catalog_id":"ppocr-v5-mobile","dict":"rec.onnx")"));
    // Claims the same catalogue id as v5, so the preference below also has to settle a tie.
    add_model_folder(models, "v5-copy", manifest_json("v5 copy", R"(,"catalog_id":"ppocr-v5-mobile")"));
    add_model_folder(models, "tiny", manifest_json("tiny", R"(,"catalog_id":"ppocr-v6-tiny")"));

    const std::string dir = models.string();
    // The manifest's bare file names come back as full paths inside the model's folder, the
    // dictionary included.
    EXPECT_EQ(take(ppocr_installed_model(dir.c_str(), "v5")),
              R"({"id":"v5","name":"v5","det":")" + dir + R"(/v5/det.onnx","rec":")" + dir +
                  R"(/v5/rec.onnx","dict":")" + dir + R"(/v5/rec.onnx","catalog_id":"ppocr-v5-mobile"})");
    // v5 wins over the unclaimed mine, over tiny with its other catalogue id, and over v5-copy
    // with the same one.
    EXPECT_EQ(take(ppocr_preferred_model(dir.c_str())), take(ppocr_installed_model(dir.c_str(), "v5")));
    const std::string list = take(ppocr_list_models(dir.c_str()));
    // The list keeps folder-name order, so mine comes first although v5 is the preferred model.
    EXPECT_TRUE(list.starts_with(R"([{"id":"mine","name":"Mine","det":")")) << list;
    EXPECT_NE(list.find(R"("dict":null,"catalog_id":null})"), std::string::npos);
    // An id that is no plain folder name gives the same null as a folder that is absent.
    for (const char* id : {"a\\b", ".download-x", "..", "missing"})
        EXPECT_EQ(take(ppocr_installed_model(dir.c_str(), id)), "<null>") << id;
}

// Checks the built-in catalogue through its C++ form and then through its JSON, which must survive
// being parsed and written again unchanged.
TEST(Catalog, EmbeddedCatalogueListsItsModelsInDocumentOrder)
{
    const ModelCatalog& catalog = ppocr_model_catalog();
    ASSERT_EQ(catalog.models.size(), 10u);
    EXPECT_EQ(catalog.schema, 1u);
    EXPECT_EQ(catalog.models.front().id, "ppocr-v6-tiny");
    // Asserted before it is dereferenced, since a catalogue need not have a default model.
    ASSERT_TRUE(catalog.default_model());
    EXPECT_EQ(catalog.default_model()->id, "ppocr-v6-small");
    // Ids are matched with their case: the same id in capitals counts as unclaimed, as does a
    // model with no id at all.
    EXPECT_EQ(catalog.priority_of(std::string("ppocr-v5-server")), 30u);
    EXPECT_EQ(catalog.priority_of(std::string("PPOCR-V5-SERVER")), kUnclaimedPriority);
    EXPECT_EQ(catalog.priority_of(std::nullopt), kUnclaimedPriority);
    for (const auto& m : catalog.models) {
        SCOPED_TRACE(m.id);
        // The count is asserted first because the checks below index both entries: det comes
        // first, rec second.
        ASSERT_EQ(m.files.size(), 2u);
        EXPECT_EQ(m.files[0].name, m.det);
        EXPECT_EQ(m.files[1].name, m.rec);
        EXPECT_EQ(m.files[0].urls.size(), 1u);
        // A SHA-256 digest is 32 bytes, hence 64 hex digits.
        EXPECT_EQ(m.files[0].sha256.size(), 64u);
    }

    const std::string json = take(ppocr_catalog_json());
    EXPECT_TRUE(json.starts_with(
        R"({"schema":1,"models":[{"id":"ppocr-v6-tiny","name":"PP-OCRv6 tiny",)"
        R"("languages":["zh","en"],"priority":50,"default":false,"det":"PP-OCRv6_det_tiny.onnx",)"
        R"("rec":"PP-OCRv6_rec_tiny.onnx","files":[{"name":"PP-OCRv6_det_tiny.onnx",)"
        R"("size":1829618,"sha256":"f42c0fbd294d95eac1a550e131b277dac97462c8025fa4b6c3cec1b7894bd3d5",)"
        R"("urls":[")"))
        << json.substr(0, 400);
    EXPECT_NE(json.find(R"(/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/det/PP-OCRv6_det_tiny.onnx"]})"),
              std::string::npos);
    // An absent dictionary is left out of the catalogue's JSON, unlike an installed model's
    // record, which writes it as null.
    EXPECT_EQ(json.find("\"dict\""), std::string::npos);
    const auto again = parse_model_catalog(json);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->to_json(), json);
}

// Wraps the given fields in a minimal catalogue. Both arguments are pasted behind an existing
// member, so each must start with its own comma. The model has no priority of its own; a case has
// to supply it.
std::string catalog_text(const std::string& model_fields, const std::string& top = "")
{
    return R"({"schema":1,"models":[{"id":"m","name":"M","languages":[],"det":"d","rec":"r","files":[])" +
           model_fields + "}],\"runtimes\":[]" + top + "}";
}

TEST(Catalog, ReadsRangesAndOptionalsStrictly)
{
    // A priority is required and must be a plain integer that fits 32 bits: 4294967295 passes and
    // 4294967296 does not. 1e2 is refused although it equals 100. A null is accepted for dict but
    // not for default, unknown keys are ignored, and repeated ones are refused.
    struct Case {
        std::string fields;
        bool valid;
    } cases[] = {
        {R"(,"priority":4294967295)", true},
        {R"(,"priority":0,"dict":null,"x":1)", true},
        {R"(,"priority":-1)", false},
        {R"(,"priority":1.5)", false},
        {R"(,"priority":4294967296)", false},
        {R"(,"priority":1e2)", false},
        {R"(,"priority":1,"default":null)", false},
        {R"(,"priority":1,"priority":2)", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        EXPECT_EQ(parse_model_catalog(catalog_text(c.fields)).has_value(), c.valid);
    }
    // An unknown key at the top level is ignored as well, like one inside a model.
    const auto catalog = parse_model_catalog(catalog_text(R"(,"priority":3)", R"(,"later":true)"));
    ASSERT_TRUE(catalog);
    // A missing default reads as false and is then written out, whereas a missing dict stays
    // missing.
    EXPECT_FALSE(catalog->models[0].is_default);
    EXPECT_NE(catalog->to_json().find(R"("default":false)"), std::string::npos);
    EXPECT_EQ(catalog->to_json().find("\"dict\""), std::string::npos);
    const auto two = parse_model_catalog(
        R"({"schema":1,"runtimes":[],"models":[)"
        R"({"id":"a","name":"A","languages":[],"priority":1,"det":"d","rec":"r","files":[]},)"
        R"({"id":"a","name":"B","languages":[],"priority":2,"default":true,"det":"d","rec":"r","files":[]},)"
        R"({"id":"c","name":"C","languages":[],"priority":3,"default":true,"det":"d","rec":"r","files":[]}]})");
    ASSERT_TRUE(two);
    // Repeated ids and several defaults still parse, and the first in document order wins: A over
    // B for the id a, and B over C as the default.
    EXPECT_EQ(two->find_model("a")->name, "A");
    EXPECT_EQ(two->default_model()->name, "B");
}

// A models folder below a folder named with bytes that are no UTF-8: discovery reads the models
// as the file system names them, but their paths cannot be written as text.
TEST_F(ModelsFolder, AModelPathThatIsNotUnicodeCannotBeWritten)
{
    const fs::path odd = models / "\xff\xfe" / "models";
    // Qt cannot name the folder, so the temporary folder's removal would leave it behind.
    struct Removal {
        fs::path folder;
        ~Removal() { fs::remove_all(folder); }
    } removal{odd.parent_path()};
    add_model_folder(odd, "mine", manifest_json("Mine", R"(,"dict":"rec.onnx")"));
    const std::vector<InstalledModel> found = ppocr_list_installed_models(odd);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.front().det, odd / "mine" / "det.onnx");
    struct Case {
        const char* name;
        // Changes a copy of the found model before it is written; the lambdas capture nothing, so
        // they convert to this plain function pointer.
        void (*spoil)(InstalledModel&);
    } cases[] = {
        {"the folder's own path", [](InstalledModel&) {}},
        {"only the dictionary's path",
         [](InstalledModel& m) {
             // With det and rec made writable, only the dictionary's path can cause the error,
             // which shows that it is checked as well.
             m.det = "/m/det.onnx";
             m.rec = "/m/rec.onnx";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so one case's changes do not reach the next.
        InstalledModel model = found.front();
        c.spoil(model);
        try {
            installed_model_json(model);
            // Reached only when nothing was thrown; it records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "written";
        } catch (const OcrError& e) {
            EXPECT_STREQ(e.what(), "path contains invalid UTF-8 characters");
        }
    }
    InstalledModel plain = found.front();
    // With every path plain text the same model can be written, so its id and name were not the
    // obstacle. The files named here need not exist.
    plain.det = "/m/det.onnx", plain.rec = "/m/rec.onnx", plain.dict = std::nullopt;
    EXPECT_EQ(installed_model_json(plain),
              R"({"id":"mine","name":"Mine","det":"/m/det.onnx","rec":"/m/rec.onnx","dict":null,"catalog_id":null})");
}

// The calls an installer builds on: the name rule, free folder names, the manifest it writes and
// the folder read back, each through the flat interface.
TEST_F(ModelsFolder, FlatFolderRecordsRoundTrip)
{
    EXPECT_TRUE(ppocr_file_name_allowed("model.onnx"));
    for (const char* bad : {"CON.onnx", "a/b", "", "\xff"})
        EXPECT_FALSE(ppocr_file_name_allowed(bad)) << bad;
    // A null name is answered with false, like a name that breaks the rule.
    EXPECT_FALSE(ppocr_file_name_allowed(nullptr));

    EXPECT_EQ(take(ppocr_allocate_model_folder(models.c_str(), "My:model")), "My_model");
    // Asking for a name does not reserve it; only once this folder exists does the same request
    // move on to -2.
    add_model_folder(models, "My_model", manifest_json("x"));
    EXPECT_EQ(take(ppocr_allocate_model_folder(models.c_str(), "My:model")), "My_model-2");
    EXPECT_EQ(take(ppocr_allocate_model_folder(nullptr, "x")), "<null>");

    const fs::path folder = models / "written";
    write_file(folder / "d.onnx", "d");
    write_file(folder / "r.onnx", "r");
    char err[1024] = {};
    // The null dictionary is left out of the file, and reading the folder back below reports it as
    // null.
    ASSERT_TRUE(
        ppocr_write_model_manifest(folder.c_str(), "Written", "d.onnx", "r.onnx", nullptr, "cat", err, sizeof err))
        << err;
    EXPECT_EQ(read_file(folder / "model.json"),
              "{\n  \"name\": \"Written\",\n  \"det\": \"d.onnx\",\n  \"rec\": \"r.onnx\",\n"
              "  \"catalog_id\": \"cat\"\n}\n");
    const std::string dir = models.string();
    EXPECT_EQ(take(ppocr_model_in_folder(dir.c_str(), "written")),
              R"({"id":"written","name":"Written","det":")" + dir + R"(/written/d.onnx","rec":")" + dir +
                  R"(/written/r.onnx","dict":null,"catalog_id":"cat"})");
    EXPECT_EQ(take(ppocr_model_in_folder(dir.c_str(), "missing")), "<null>");

    // Writing a manifest does not create a missing folder; it fails with a message that starts
    // with the write step.
    EXPECT_FALSE(
        ppocr_write_model_manifest((models / "absent").c_str(), "n", "d", "r", nullptr, nullptr, err, sizeof err));
    EXPECT_TRUE(std::string(err).starts_with("写入 ")) << err;
    // Text that is not UTF-8 is refused as an argument, with a different message from a failed
    // write.
    EXPECT_FALSE(ppocr_write_model_manifest(folder.c_str(), "\xff", "d", "r", nullptr, nullptr, err, sizeof err));
    EXPECT_STREQ(err, "invalid argument");
}

// The load check makes no engine of files that are no models, and names a path that is not UTF-8.
TEST_F(ModelsFolder, LoadCheckRefusesFilesThatAreNoModels)
{
    write_file(models / "det.onnx", "not a model");
    char err[512] = {};
    const std::string det = (models / "det.onnx").string();
    // The det file is no model either, so getting the path message shows that the paths are
    // checked before anything is loaded.
    EXPECT_FALSE(ppocr_check_model_files(det.c_str(), det.c_str(), "\xff", err, sizeof err));
    EXPECT_TRUE(std::string(err).starts_with("路径无效: ")) << err;
    // A null path gets the general argument message, not the one for a path that cannot be read as
    // text.
    EXPECT_FALSE(ppocr_check_model_files(nullptr, det.c_str(), nullptr, err, sizeof err));
    EXPECT_STREQ(err, "invalid argument");
}

} // namespace
} // namespace velqa::ocr
