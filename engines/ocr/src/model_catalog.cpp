/*
 * Holds the list of recognition models and ONNX Runtime libraries as JSON text built into the
 * program, and turns such text into typed records and back. Reading goes top down:
 * parse_model_catalog hands each array element to a small reader, which builds a complete record
 * or returns none, and one none fails the whole parse. Writing uses the same key names as the
 * readers, so a key changed on one side has to change on the other. The runtime entries are picked
 * at compile time by platform, while the models are the same everywhere. ppocr_model_catalog
 * parses the built-in text on first use and shares the one result; the lookups hand out pointers
 * into a catalog's own list.
 */
#include "model_catalog.h"

#include "engine_json.hpp"
#include "ocr_error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velqa::ocr {

namespace {

using velqa::engine::JsonWriter;

// Every download address starts with its host's placeholder (@MODEL_HUB@, @NODE_PACKAGES@, ...):
// the hosts are the OCR service's model download's (ocr/model_download.h), not the engine's.
constexpr std::string_view kModels = R"json(
    {"id":"ppocr-v6-tiny","name":"PP-OCRv6 tiny","languages":["zh","en"],"priority":50,"det":"PP-OCRv6_det_tiny.onnx","rec":"PP-OCRv6_rec_tiny.onnx",
     "files":[{"name":"PP-OCRv6_det_tiny.onnx","size":1829618,"sha256":"f42c0fbd294d95eac1a550e131b277dac97462c8025fa4b6c3cec1b7894bd3d5","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/det/PP-OCRv6_det_tiny.onnx"]},
              {"name":"PP-OCRv6_rec_tiny.onnx","size":4489813,"sha256":"e16e242de5937ad92609223f19bc2aff3727ee40b095f996907c24749bad251b","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/rec/PP-OCRv6_rec_tiny.onnx"]}]},
    {"id":"ppocr-v6-small","name":"PP-OCRv6 small","languages":["zh","ja","en"],"priority":10,"default":true,"det":"PP-OCRv6_det_small.onnx","rec":"PP-OCRv6_rec_small.onnx",
     "files":[{"name":"PP-OCRv6_det_small.onnx","size":9929594,"sha256":"090f04abcd9d9a7498bc4ebf677e4cb9bdce1fe4197ddb7e529f1ef44e1ff94f","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/det/PP-OCRv6_det_small.onnx"]},
              {"name":"PP-OCRv6_rec_small.onnx","size":21234383,"sha256":"6f327246b50388f3c176ae304bd95767ea6dc0c9ae92153ef8cbe210b3c14884","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/rec/PP-OCRv6_rec_small.onnx"]}]},
    {"id":"ppocr-v6-medium","name":"PP-OCRv6 medium","languages":["zh","ja","en"],"priority":20,"det":"PP-OCRv6_det_medium.onnx","rec":"PP-OCRv6_rec_medium.onnx",
     "files":[{"name":"PP-OCRv6_det_medium.onnx","size":62119454,"sha256":"92078b7355007ccfffcd4c8cd441a3afd4538904d06881b29a155e1e679907c2","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/det/PP-OCRv6_det_medium.onnx"]},
              {"name":"PP-OCRv6_rec_medium.onnx","size":76629984,"sha256":"eef444829dbbe18d7fea59a3f6eb75647518d2b3a9568d27c92e42940204894b","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv6/rec/PP-OCRv6_rec_medium.onnx"]}]},
    {"id":"ppocr-v5-mobile","name":"PP-OCRv5 mobile","languages":["zh","ja","en"],"priority":40,"det":"ch_PP-OCRv5_det_mobile.onnx","rec":"ch_PP-OCRv5_rec_mobile.onnx",
     "files":[{"name":"ch_PP-OCRv5_det_mobile.onnx","size":4819576,"sha256":"4d97c44a20d30a81aad087d6a396b08f786c4635742afc391f6621f5c6ae78ae","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/det/ch_PP-OCRv5_det_mobile.onnx"]},
              {"name":"ch_PP-OCRv5_rec_mobile.onnx","size":16631306,"sha256":"5825fc7ebf84ae7a412be049820b4d86d77620f204a041697b0494669b1742c5","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/rec/ch_PP-OCRv5_rec_mobile.onnx"]}]},
    {"id":"ppocr-v5-server","name":"PP-OCRv5 server","languages":["zh","ja","en"],"priority":30,"det":"ch_PP-OCRv5_det_server.onnx","rec":"ch_PP-OCRv5_rec_server.onnx",
     "files":[{"name":"ch_PP-OCRv5_det_server.onnx","size":88118768,"sha256":"0f8846b1d4bba223a2a2f9d9b44022fbc22cc019051a602b41a7fda9667e4cad","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/det/ch_PP-OCRv5_det_server.onnx"]},
              {"name":"ch_PP-OCRv5_rec_server.onnx","size":84577022,"sha256":"e09385400eaaaef34ceff54aeb7c4f0f1fe014c27fa8b9905d4709b65746562a","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/rec/ch_PP-OCRv5_rec_server.onnx"]}]},
    {"id":"ppocr-v5-korean","name":"PP-OCRv5 Korean","languages":["ko","en"],"priority":60,"det":"ch_PP-OCRv5_det_mobile.onnx","rec":"korean_PP-OCRv5_rec_mobile.onnx",
     "files":[{"name":"ch_PP-OCRv5_det_mobile.onnx","size":4819576,"sha256":"4d97c44a20d30a81aad087d6a396b08f786c4635742afc391f6621f5c6ae78ae","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/det/ch_PP-OCRv5_det_mobile.onnx"]},
              {"name":"korean_PP-OCRv5_rec_mobile.onnx","size":13488748,"sha256":"cd6e2ea50f6943ca7271eb8c56a877a5a90720b7047fe9c41a2e541a25773c9b","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/rec/korean_PP-OCRv5_rec_mobile.onnx"]}]},
    {"id":"ppocr-v5-latin","name":"PP-OCRv5 Latin","languages":["latin"],"priority":61,"det":"ch_PP-OCRv5_det_mobile.onnx","rec":"latin_PP-OCRv5_rec_mobile.onnx",
     "files":[{"name":"ch_PP-OCRv5_det_mobile.onnx","size":4819576,"sha256":"4d97c44a20d30a81aad087d6a396b08f786c4635742afc391f6621f5c6ae78ae","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/det/ch_PP-OCRv5_det_mobile.onnx"]},
              {"name":"latin_PP-OCRv5_rec_mobile.onnx","size":7904513,"sha256":"b20bd37c168a570f583afbc8cd7925603890efbcdc000a59e22c269d160b5f5a","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/rec/latin_PP-OCRv5_rec_mobile.onnx"]}]},
    {"id":"ppocr-v5-eslav","name":"PP-OCRv5 Cyrillic","languages":["cyrillic","en"],"priority":62,"det":"ch_PP-OCRv5_det_mobile.onnx","rec":"eslav_PP-OCRv5_rec_mobile.onnx",
     "files":[{"name":"ch_PP-OCRv5_det_mobile.onnx","size":4819576,"sha256":"4d97c44a20d30a81aad087d6a396b08f786c4635742afc391f6621f5c6ae78ae","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/det/ch_PP-OCRv5_det_mobile.onnx"]},
              {"name":"eslav_PP-OCRv5_rec_mobile.onnx","size":7911802,"sha256":"08705d6721849b1347d26187f15a5e362c431963a2a62bfff4feac578c489aab","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/rec/eslav_PP-OCRv5_rec_mobile.onnx"]}]},
    {"id":"ppocr-v5-thai","name":"PP-OCRv5 Thai","languages":["th","en"],"priority":63,"det":"ch_PP-OCRv5_det_mobile.onnx","rec":"th_PP-OCRv5_rec_mobile.onnx",
     "files":[{"name":"ch_PP-OCRv5_det_mobile.onnx","size":4819576,"sha256":"4d97c44a20d30a81aad087d6a396b08f786c4635742afc391f6621f5c6ae78ae","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/det/ch_PP-OCRv5_det_mobile.onnx"]},
              {"name":"th_PP-OCRv5_rec_mobile.onnx","size":7915294,"sha256":"de541dd83161c241ff426f7ecfd602a0ba77d686cf3ab9a6c255ea82fd08006e","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/rec/th_PP-OCRv5_rec_mobile.onnx"]}]},
    {"id":"ppocr-v5-greek","name":"PP-OCRv5 Greek","languages":["el","en"],"priority":64,"det":"ch_PP-OCRv5_det_mobile.onnx","rec":"el_PP-OCRv5_rec_mobile.onnx",
     "files":[{"name":"ch_PP-OCRv5_det_mobile.onnx","size":4819576,"sha256":"4d97c44a20d30a81aad087d6a396b08f786c4635742afc391f6621f5c6ae78ae","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/det/ch_PP-OCRv5_det_mobile.onnx"]},
              {"name":"el_PP-OCRv5_rec_mobile.onnx","size":7832350,"sha256":"b4368bccd557123c702b7549fee6cd1e94b581337d1c9b65310f109131542b7f","urls":["@MODEL_HUB@/models/RapidAI/RapidOCR/resolve/v3.10.0/onnx/PP-OCRv5/rec/el_PP-OCRv5_rec_mobile.onnx"]}]}
)json";

#ifdef _WIN32
// Two sizes and digests stand in each entry: the outer pair belongs to the library file itself,
// the pair under archive to the package it is unpacked from, with member as its path inside. The
// four addresses of an entry end in the same wheel name, so one archive digest has to hold for all
// of them. The text is a bare run of objects with commas between and none after the last;
// embedded_catalog_text adds the brackets.
constexpr std::string_view kRuntimes = R"json(
    {"arch":"x64","version":"1.24.4","file":{"name":"onnxruntime.dll","size":16119840,"sha256":"ef720fc44a4ea48626bfe1ebd29642de20222d7f104a509ea305d9f3cb3b7850",
     "urls":["@PACKAGE_MIRROR_1@/packages/dd/59/8febe015f391aa1757fa5ba82c759ea4b6c14ef970132efb5e316665ba61/onnxruntime-1.24.4-cp311-cp311-win_amd64.whl",
             "@PACKAGE_INDEX_FILES@/packages/dd/59/8febe015f391aa1757fa5ba82c759ea4b6c14ef970132efb5e316665ba61/onnxruntime-1.24.4-cp311-cp311-win_amd64.whl",
             "@PACKAGE_MIRROR_2@/pypi/packages/dd/59/8febe015f391aa1757fa5ba82c759ea4b6c14ef970132efb5e316665ba61/onnxruntime-1.24.4-cp311-cp311-win_amd64.whl",
             "@PACKAGE_MIRROR_3@/pypi/packages/dd/59/8febe015f391aa1757fa5ba82c759ea4b6c14ef970132efb5e316665ba61/onnxruntime-1.24.4-cp311-cp311-win_amd64.whl"],
     "archive":{"size":12594863,"sha256":"b43b63eb24a2bc8fc77a09be67587a570967a412cccb837b6245ccb546691153","member":"onnxruntime/capi/onnxruntime.dll"}}},
    {"arch":"arm64","version":"1.24.4","file":{"name":"onnxruntime.dll","size":15476760,"sha256":"a5842307bc58e562997053a59a8764ff0936b6738b5502a6103d084b1ee834fa",
     "urls":["@PACKAGE_MIRROR_1@/packages/32/84/4155fcd362e8873eb6ce305acfeeadacd9e0e59415adac474bea3d9281bb/onnxruntime-1.24.4-cp311-cp311-win_arm64.whl",
             "@PACKAGE_INDEX_FILES@/packages/32/84/4155fcd362e8873eb6ce305acfeeadacd9e0e59415adac474bea3d9281bb/onnxruntime-1.24.4-cp311-cp311-win_arm64.whl",
             "@PACKAGE_MIRROR_2@/pypi/packages/32/84/4155fcd362e8873eb6ce305acfeeadacd9e0e59415adac474bea3d9281bb/onnxruntime-1.24.4-cp311-cp311-win_arm64.whl",
             "@PACKAGE_MIRROR_3@/pypi/packages/32/84/4155fcd362e8873eb6ce305acfeeadacd9e0e59415adac474bea3d9281bb/onnxruntime-1.24.4-cp311-cp311-win_arm64.whl"],
     "archive":{"size":12259895,"sha256":"e26478356dba25631fb3f20112e345f8e8bf62c499bb497e8a559f7d69cf7e7b","member":"onnxruntime/capi/onnxruntime.dll"}}}
)json";
#else
// This build runs on Linux: the runtimes are the Linux libraries of the Node.js runtime package.
constexpr std::string_view kRuntimes = R"json(
    {"arch":"x64","version":"1.24.3","file":{"name":"libonnxruntime.so.1","size":35164376,"sha256":"92ba8e44d31b80a34f5e805076a044122c3be1fffe0d88ed790de7267b0b2682",
     "urls":["@NODE_PACKAGES@/onnxruntime-node/-/onnxruntime-node-1.24.3.tgz"],
     "archive":{"size":85987774,"sha256":"aa1bb5fa261ea68de05dd53efbba210cd7adf2d2850f4c3a201054c74cc78040","member":"package/bin/napi-v6/linux/x64/libonnxruntime.so.1"}}},
    {"arch":"arm64","version":"1.24.3","file":{"name":"libonnxruntime.so.1","size":18625376,"sha256":"33032cb5b91c12edbf028d7c69fa40a31848d66c0095448758af237d5e0b07db",
     "urls":["@NODE_PACKAGES@/onnxruntime-node/-/onnxruntime-node-1.24.3.tgz"],
     "archive":{"size":85987774,"sha256":"aa1bb5fa261ea68de05dd53efbba210cd7adf2d2850f4c3a201054c74cc78040","member":"package/bin/napi-v6/linux/arm64/libonnxruntime.so.1"}}}
)json";
#endif

// Reads all or nothing: one element that read turns down drops the elements already gathered, so a
// caller never gets a shortened list. A missing key and a value of another type both give none,
// while an empty array gives an empty vector and counts as valid. T has to be named by the caller,
// since only Read can be deduced from the arguments.
template <class T, class Read> std::optional<std::vector<T>> read_array(const JsonValue* v, Read read)
{
    if (!v || v->kind != JsonValue::Kind::array)
        return std::nullopt;
    std::vector<T> out;
    for (const JsonValue& item : v->items) {
        auto one = read(item);
        if (!one)
            return std::nullopt;
        out.push_back(std::move(*one));
    }
    return out;
}

// Takes a pointer so that the result of a key lookup can be passed straight in, with null meaning
// that the key is absent. An empty string is accepted as a string; only its type is checked.
std::optional<std::string> read_string(const JsonValue* v)
{
    if (!v || v->kind != JsonValue::Kind::string)
        return std::nullopt;
    return v->text;
}

// An optional string: absent or null is none; another type is invalid (outer none).
std::optional<std::optional<std::string>> read_optional_string(const JsonValue* v)
{
    // The inner optional is spelled out because a plain std::nullopt here would empty the outer
    // one, and a model without a dict would then be turned down as invalid.
    if (!v || v->kind == JsonValue::Kind::null)
        return std::optional<std::string>{};
    if (v->kind != JsonValue::Kind::string)
        return std::nullopt;
    return std::optional<std::string>{v->text};
}

// Size, digest and member are all required. A record is filled by position, and digest and member
// are both strings, so swapping those two fields in RemoteArchive would still compile and quietly
// exchange them.
std::optional<RemoteArchive> read_archive(const JsonValue& v)
{
    if (v.kind != JsonValue::Kind::object)
        return std::nullopt;
    const JsonValue* size = v.find("size");
    auto sha = read_string(v.find("sha256"));
    auto member = read_string(v.find("member"));
    // A missing size and one that json_u64 turns down end up as the same none, which the check
    // below rejects.
    const auto bytes = size ? json_u64(*size) : std::nullopt;
    if (!bytes || !sha || !member)
        return std::nullopt;
    return RemoteArchive{*bytes, *sha, *member};
}

// Used for model files and for runtime libraries alike, so a rule added here applies to both. The
// list of addresses must be present but may be empty, as read_array accepts an empty array.
std::optional<RemoteFile> read_file(const JsonValue& v)
{
    if (v.kind != JsonValue::Kind::object)
        return std::nullopt;
    RemoteFile f;
    auto name = read_string(v.find("name"));
    auto sha = read_string(v.find("sha256"));
    const JsonValue* size = v.find("size");
    const auto bytes = size ? json_u64(*size) : std::nullopt;
    // The lambda only bridges the signatures: read_array passes a reference, read_string wants a
    // pointer.
    auto urls = read_array<std::string>(v.find("urls"), [](const JsonValue& u) { return read_string(&u); });
    if (!name || !sha || !bytes || !urls)
        return std::nullopt;
    f.name = *name, f.sha256 = *sha, f.size = *bytes, f.urls = std::move(*urls);
    // No archive, or a null one, leaves f.archive empty.
    if (const JsonValue* a = v.find("archive"); a && a->kind != JsonValue::Kind::null) {
        f.archive = read_archive(*a);
        // An archive that is there but malformed fails the whole file. Passing it on as empty
        // would make the file look like one that is not packed, and its addresses would be taken
        // to lead to the file itself.
        if (!f.archive)
            return std::nullopt;
    }
    return f;
}

// Checks that fields are present and of the right type, not how they relate: in the built-in list
// det and rec each repeat a name from files, but nothing here compares them, so whoever edits an
// entry has to keep them in step.
std::optional<CatalogModel> read_model(const JsonValue& v)
{
    if (v.kind != JsonValue::Kind::object)
        return std::nullopt;
    CatalogModel m;
    auto id = read_string(v.find("id"));
    auto name = read_string(v.find("name"));
    auto det = read_string(v.find("det"));
    auto rec = read_string(v.find("rec"));
    // Two layers: the outer is empty only for a dict of the wrong type, the inner when the model
    // has none. The check below tests the outer one, so a model without a dict passes.
    auto dict = read_optional_string(v.find("dict"));
    auto languages = read_array<std::string>(v.find("languages"), [](const JsonValue& l) { return read_string(&l); });
    auto files = read_array<RemoteFile>(v.find("files"), read_file);
    const JsonValue* priority = v.find("priority");
    const auto rank = priority ? json_u32(*priority) : std::nullopt;
    if (!id || !name || !det || !rec || !dict || !languages || !files || !rank)
        return std::nullopt;
    // The flag may be left out, and m.is_default then keeps its initial value. Unlike dict and
    // archive, an explicit null is not taken as absent: it is not a boolean, so the model is
    // rejected.
    if (const JsonValue* d = v.find("default")) {
        if (d->kind != JsonValue::Kind::boolean)
            return std::nullopt;
        m.is_default = d->flag;
    }
    // *dict takes off the outer layer only; m.dict receives the inner optional, which may be
    // empty.
    m.id = *id, m.name = *name, m.det = *det, m.rec = *rec, m.dict = *dict;
    m.languages = std::move(*languages), m.files = std::move(*files), m.priority = *rank;
    return m;
}

// The architecture is kept as text and not compared with a list of known ones. The record is
// filled by position with two strings first, so the order of arch and version in CatalogRuntime
// matters.
std::optional<CatalogRuntime> read_runtime(const JsonValue& v)
{
    if (v.kind != JsonValue::Kind::object)
        return std::nullopt;
    auto arch = read_string(v.find("arch"));
    auto version = read_string(v.find("version"));
    const JsonValue* file = v.find("file");
    auto f = file ? read_file(*file) : std::nullopt;
    if (!arch || !version || !f)
        return std::nullopt;
    return CatalogRuntime{*arch, *version, std::move(*f)};
}

// Writes one complete object as the value at the writer's current place: an array element for a
// model's files, the value of the pending "file" key for a runtime.
void write_file(JsonWriter& w, const RemoteFile& f)
{
    w.begin_object().key("name").value(f.name).key("size").value(f.size).key("sha256").value(f.sha256);
    w.key("urls").begin_array();
    for (const auto& url : f.urls)
        w.value(url);
    w.end_array();
    // The key is left out when there is no archive, which read_file reads back as none.
    if (f.archive) {
        w.key("archive").begin_object().key("size").value(f.archive->size).key("sha256").value(f.archive->sha256);
        w.key("member").value(f.archive->member).end_object();
    }
    w.end_object();
}

} // namespace

// Compares ids exactly and returns the first match; parsing does not reject a repeated id, so a
// later model with the same one is never found. The pointer leads into models and holds only as
// long as the catalog lives and that vector is not changed.
const CatalogModel* ModelCatalog::find_model(std::string_view id) const
{
    for (const auto& m : models)
        if (m.id == id)
            return &m;
    return nullptr;
}

// The first flagged model wins if several are flagged, and null comes back if none is, so callers
// have to handle both. In the built-in list the flag is on ppocr-v6-small alone, although it
// stands second.
const CatalogModel* ModelCatalog::default_model() const
{
    for (const auto& m : models)
        if (m.is_default)
            return &m;
    return nullptr;
}

// No id and an id the catalog does not hold give the same kUnclaimedPriority. With the built-in
// list, "ppocr-v5-korean" gives 60.
uint32_t ModelCatalog::priority_of(const std::optional<std::string>& id) const
{
    const CatalogModel* m = id ? find_model(*id) : nullptr;
    return m ? m->priority : kUnclaimedPriority;
}

std::string ModelCatalog::to_json() const
{
    JsonWriter w;
    w.begin_object().key("schema").value(schema).key("models").begin_array();
    for (const auto& m : models) {
        w.begin_object().key("id").value(m.id).key("name").value(m.name).key("languages").begin_array();
        for (const auto& l : m.languages)
            w.value(l);
        // The default flag is written for each model, false included, whereas the built-in text
        // gives it only where it is true; read_model takes either form.
        w.end_array().key("priority").value(m.priority).key("default").value(m.is_default);
        w.key("det").value(m.det).key("rec").value(m.rec);
        // Left out rather than written as null; read_optional_string treats the two alike.
        if (m.dict)
            w.key("dict").value(*m.dict);
        w.key("files").begin_array();
        for (const auto& f : m.files)
            write_file(w, f);
        w.end_array().end_object();
    }
    w.end_array().key("runtimes").begin_array();
    for (const auto& r : runtimes) {
        w.begin_object().key("arch").value(r.arch).key("version").value(r.version).key("file");
        // The "file" key just written is still waiting for its value, so this call has to follow
        // it directly.
        write_file(w, r.file);
        w.end_object();
    }
    w.end_array().end_object();
    return w.take();
}

// One bad entry anywhere gives none for the whole catalog, with no hint of which one it was. Both
// arrays must be present, though either may be empty. Keys that the readers do not look up are
// passed over.
std::optional<ModelCatalog> parse_model_catalog(std::string_view text)
{
    auto doc = parse_strict_json(text);
    if (!doc || doc->kind != JsonValue::Kind::object)
        return std::nullopt;
    const JsonValue* schema = doc->find("schema");
    // The number is stored as read and not compared with a supported schema, so a caller that
    // depends on a certain one has to check it.
    auto version = schema ? json_u32(*schema) : std::nullopt;
    auto models = read_array<CatalogModel>(doc->find("models"), read_model);
    auto runtimes = read_array<CatalogRuntime>(doc->find("runtimes"), read_runtime);
    if (!version || !models || !runtimes)
        return std::nullopt;
    return ModelCatalog{*version, std::move(*models), std::move(*runtimes)};
}

// Supplies the outer object, the schema number and the array brackets that the two raw texts lack.
// A comma left after the last model or runtime would make the result invalid JSON, which shows
// only when the catalog is first used, not at compile time. The pieces are copied into std::string
// because string views cannot simply be joined with +.
std::string embedded_catalog_text()
{
    return "{\"schema\":1,\"models\":[" + std::string(kModels) + "],\"runtimes\":[" + std::string(kRuntimes) + "]}";
}

// The reference, and the pointers find_model and default_model give from it, stay good until the
// program's statics are destroyed, as the catalog is const and never rebuilt.
const ModelCatalog& ppocr_model_catalog()
{
    // Function-local static: concurrent first callers wait for the one parse.
    static const ModelCatalog catalog = [] {
        // If this throws, the static counts as not initialised, so the next call parses again and
        // meets the same error instead of an empty catalog.
        auto parsed = parse_model_catalog(embedded_catalog_text());
        if (!parsed)
            throw std::logic_error("内置模型清单无效");
        // The move is written out because *parsed is a part of the optional, not a local variable,
        // and would otherwise be copied with all its lists.
        return std::move(*parsed);
    }();
    return catalog;
}

} // namespace velqa::ocr
