/*
 * Puts model and runtime files in place and removes them again. New files are gathered in a
 * staging folder inside the destination folder, checked there and then renamed to their final
 * names, so half-finished work does not appear under a final name. The finish functions expect a
 * staging folder that is already filled, while import_model() fills its own. clean_staging()
 * deletes such folders whoever made them, so it must not run during a download or an import.
 * Failures of placing, importing and deleting are thrown as std::runtime_error.
 */
#include "ocr/model_installer.h"

#include "ppocr.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include <array>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

namespace velqa::model_installer {

namespace {

// The leading dot sets staging folders apart from models: delete_model() refuses such ids, and
// clean_staging() finds its leftovers by these prefixes.
constexpr std::string_view kDownloadPrefix = ".download-";
constexpr std::string_view kImportPrefix = ".import-";
// Begins with kDownloadPrefix, so clean_staging() also removes this folder when it lies in the
// folder being cleaned.
constexpr std::string_view kRuntimeStaging = ".download-runtime";
constexpr std::string_view kPreviousSuffix = ".previous";
constexpr std::string_view kManifestFile = "model.json";
// The loose default model's files, which lie directly in the models folder.
constexpr std::array<std::string_view, 2> kLooseFiles = {"PP-OCRv6_det_small.onnx", "PP-OCRv6_rec_small.onnx"};
constexpr std::size_t kErrorBufferSize = 1024;

#ifdef _WIN32
constexpr std::string_view kRuntimeFileName = "onnxruntime.dll";
#else
constexpr std::string_view kRuntimeFileName = "libonnxruntime.so.1";
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
// Compared exactly with the "arch" values of the catalogue's runtimes.
constexpr std::string_view kThisArch = "arm64";
#else
constexpr std::string_view kThisArch = "x64";
#endif

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// Entry kinds as lstat sees them: links are never followed.
fs::file_type kind_of(const fs::path& path)
{
    std::error_code ec;
    // An error gives the type none instead of an exception, so the helpers below answer false for
    // an entry that cannot be examined.
    return fs::symlink_status(path, ec).type();
}

bool is_plain_file(const fs::path& path)
{
    return kind_of(path) == fs::file_type::regular;
}

bool is_plain_directory(const fs::path& path)
{
    return kind_of(path) == fs::file_type::directory;
}

// A link counts as existing even when its target is gone, because the name is taken all the same.
bool path_exists(const fs::path& path)
{
    const fs::file_type type = kind_of(path);
    return type != fs::file_type::not_found && type != fs::file_type::none;
}

// Changes only A to Z, whatever the locale; the bytes of multi-byte UTF-8 characters stay as they
// are.
std::string ascii_lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool same_ignoring_ascii_case(const std::string& a, const std::string& b)
{
    return ascii_lower(a) == ascii_lower(b);
}

bool is_valid_utf8(const std::string& text)
{
    // Bytes that are not UTF-8 become U+FFFD on the way in and come back different: the single
    // byte FF returns as EF BF BD.
    return QString::fromUtf8(text).toUtf8() == QByteArray::fromStdString(text);
}

bool is_valid_file_name(const std::string& name)
{
    return ppocr_file_name_allowed(name.c_str());
}

std::string text_of(const QJsonObject& object, const char* key)
{
    // A missing key and a value that is not a string both give an empty text.
    return object.value(QLatin1String(key)).toString().toStdString();
}

// Runs a flat call with an error buffer and turns its failure into the library's message.
template <class Call> void checked(Call&& call)
{
    // Filled with zeros, so a call that fails without writing a message still leaves a terminated,
    // empty text.
    std::array<char, kErrorBufferSize> error{};
    if (!call(error.data(), error.size()))
        fail(std::string(error.data()));
}

// Deletes a folder and everything in it, refusing a link in its place; links inside are removed,
// never followed. Returns the error text on failure.
std::optional<std::string> remove_folder(const fs::path& folder)
{
    // A missing folder is also an error here, so callers that may meet one test path_exists()
    // first or ignore the result.
    if (!is_plain_directory(folder))
        return std::string("不是目录或是链接: ") + folder.string();
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec)
        return ec.message();
    return std::nullopt;
}

// An existing file at the target is replaced, which is how a new runtime library takes the place
// of the old one.
void rename_or_throw(const fs::path& from, const fs::path& to, const std::string& prefix)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        fail(prefix + ec.message());
}

// Checks a staged file against its catalogue entry, right before it is moved where it is used.
void verify_staged_file(const fs::path& path, const QJsonObject& file)
{
    const std::string name = text_of(file, "name");
    std::error_code ec;
    const bool regular = is_plain_file(path);
    const auto size = regular ? fs::file_size(path, ec) : 0;
    // The size is compared first because it costs no read of the contents. JSON numbers are
    // doubles, which hold file sizes exactly up to 2^53 bytes.
    if (!regular || ec || static_cast<double>(size) != file.value(QLatin1String("size")).toDouble())
        fail("下载的文件不完整: " + name);
    const auto digest = file_sha256(path);
    // The digest is lower-case hex and the comparison is exact, so the catalogue must write it in
    // lower case too. A file that cannot be read fails in the same way.
    if (!digest || *digest != text_of(file, "sha256"))
        fail("下载的文件校验失败: " + name);
}

std::optional<QJsonObject> entry_with(const QJsonArray& entries, const char* key, std::string_view value)
{
    // The first match wins, and entries that are not objects are skipped.
    for (const QJsonValue& entry : entries)
        if (entry.isObject() && text_of(entry.toObject(), key) == value)
            return entry.toObject();
    return std::nullopt;
}

// Reads the model back through the engine library once its folder has its final name. A failure
// here throws but leaves the folder in place.
EngineText read_folder(const fs::path& models_dir, const std::string& folder)
{
    EngineText placed(ppocr_model_in_folder(models_dir.c_str(), folder.c_str()));
    if (!placed)
        fail("模型目录就位后读取失败");
    return placed;
}

void write_manifest(const fs::path& folder, const std::string& name, const std::string& det, const std::string& rec,
                    const std::optional<std::string>& dict, const std::optional<std::string>& catalog_id)
{
    // An absent dictionary or catalogue id goes to the library as a null pointer, not as an empty
    // text.
    checked([&](char* err, size_t len) {
        return ppocr_write_model_manifest(folder.c_str(), name.c_str(), det.c_str(), rec.c_str(),
                                          dict ? dict->c_str() : nullptr, catalog_id ? catalog_id->c_str() : nullptr,
                                          err, len);
    });
}

// Removes the staging folder of an import unless it was handed over.
struct StagingGuard {
    fs::path folder;
    bool keep = false;
    // Runs while an exception unwinds too. remove_folder() reports a failure by its result, which
    // is dropped here so that the first error is the one that gets out.
    ~StagingGuard()
    {
        if (!keep)
            remove_folder(folder);
    }
};

EngineText place_default_model(const fs::path& models_dir, const fs::path& staging, const std::string& det_name,
                               const std::string& rec_name)
{
    // The two files move one after the other; an earlier pair is set aside first so that a failed
    // second move can put everything back and the folder never pairs a new det with an old rec.
    const fs::path det = models_dir / det_name, rec = models_dir / rec_name;
    // The old file waits inside the staging folder, so removing that folder after success also
    // deletes it.
    const fs::path kept_det = staging / (det_name + std::string(kPreviousSuffix));
    const bool had_det = path_exists(det);
    if (had_det)
        rename_or_throw(det, kept_det, "模型文件就位失败: ");
    // The new det must leave first, or putting the old one back would overwrite it. Without an old
    // det, the new one still goes back to staging, so it does not stay behind without its rec.
    // Errors are ignored because the failed move is what gets reported.
    const auto restore_det = [&] {
        std::error_code ec;
        fs::rename(det, staging / det_name, ec);
        if (had_det)
            fs::rename(kept_det, det, ec);
    };
    std::error_code ec;
    fs::rename(staging / det_name, det, ec);
    if (ec) {
        if (had_det)
            fs::rename(kept_det, det, ec);
        fail("模型文件就位失败: " + ec.message());
    }
    // The old rec needs no backup: the rename replaces it only when it succeeds, and with that the
    // new pair is complete.
    fs::rename(staging / rec_name, rec, ec);
    if (ec) {
        const std::string why = ec.message();
        restore_det();
        fail("模型文件就位失败: " + why);
    }
    // The pair is already in use at this point, so a failed clean-up is not an error.
    remove_folder(staging);
    EngineText placed(ppocr_installed_model(models_dir.c_str(), ""));
    if (!placed)
        fail("默认模型就位后读取失败");
    return placed;
}

std::string source_file_name(const fs::path& path)
{
    const std::string name = path.filename().string();
    if (!is_valid_utf8(name) || !is_valid_file_name(name))
        fail("文件名无效: " + path.string());
    return name;
}

// An existing file of that name in the folder is overwritten, so the names must be distinct before
// the first copy.
void copy_model_file(const fs::path& folder, const std::string& name, const fs::path& source)
{
    std::error_code ec;
    // A folder named where a model file goes would only be "Invalid argument" to the copy.
    if (is_plain_directory(source))
        ec = std::make_error_code(std::errc::is_a_directory);
    else
        fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing, ec);
    if (ec)
        fail("复制 " + source.string() + " 失败: " + ec.message());
}

} // namespace

void EngineTextFree::operator()(char* text) const
{
    // The engine library allocated the text, so its own function has to release it.
    engine_string_free(text);
}

// Reads the file through the hash in blocks, so large models are not loaded whole. Gives
// lower-case hex, or nothing when opening or reading fails.
std::optional<std::string> file_sha256(const fs::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex().toStdString();
}

std::optional<QJsonObject> runtime_for_this_machine(const QJsonObject& catalog)
{
    return entry_with(catalog.value(QLatin1String("runtimes")).toArray(), "arch", kThisArch);
}

// Expects the files in the staging folder of this id: for "abc" that is ".download-abc". A failure
// throws and leaves the staging folder where it is, for clean_staging() to remove.
EngineText finish_model_download(const QJsonObject& catalog, const fs::path& models_dir, const std::string& id)
{
    const auto model = entry_with(catalog.value(QLatin1String("models")).toArray(), "id", id);
    if (!model)
        fail("清单里没有模型 " + id);
    const fs::path staging = models_dir / (std::string(kDownloadPrefix) + id);
    // All listed files are checked before anything is moved or deleted, so a damaged download
    // leaves the installed model as it was.
    for (const QJsonValue& file : model->value(QLatin1String("files")).toArray())
        verify_staged_file(staging / text_of(file.toObject(), "name"), file.toObject());
    const std::string det = text_of(*model, "det"), rec = text_of(*model, "rec");
    // The default model lies loose in the models folder, so it gets neither a folder nor a
    // manifest of its own.
    if (model->value(QLatin1String("default")).toBool())
        return place_default_model(models_dir, staging, det, rec);

    std::optional<std::string> dict;
    if (model->contains(QLatin1String("dict")))
        dict = text_of(*model, "dict");
    // Written before the move, so the folder has its manifest from the moment it appears under its
    // final name.
    write_manifest(staging, text_of(*model, "name"), det, rec, dict, id);
    const fs::path target = models_dir / id;
    // A folder cannot be renamed onto one that has contents, so the old model has to go first.
    // This waits until the new one is verified and complete.
    if (path_exists(target))
        if (auto failure = remove_folder(target))
            fail("替换旧模型失败: " + *failure);
    rename_or_throw(staging, target, "模型目录就位失败: ");
    return read_folder(models_dir, id);
}

void finish_runtime_download(const QJsonObject& catalog, const fs::path& dir)
{
    const fs::path staging = dir / kRuntimeStaging;
    const fs::path staged = staging / kRuntimeFileName;
    const auto runtime = runtime_for_this_machine(catalog);
    if (!runtime)
        fail("运行库就位失败: 清单里没有本机架构的运行库");
    // A missing file is not reported here: the rename below then fails and gives the system's
    // reason.
    if (path_exists(staged))
        verify_staged_file(staged, runtime->value(QLatin1String("file")).toObject());
    rename_or_throw(staged, dir / kRuntimeFileName, "运行库就位失败: ");
    remove_folder(staging);
}

EngineText import_model(const fs::path& models_dir, const std::string& name, const fs::path& det, const fs::path& rec,
                        const std::optional<fs::path>& dict)
{
    // Unicode white space at both ends goes: QChar::isSpace is that property.
    const std::string display = QString::fromStdString(name).trimmed().toStdString();
    if (display.empty())
        fail("模型名称不能为空");
    EngineText allocated(ppocr_allocate_model_folder(models_dir.c_str(), display.c_str()));
    // The library picks the folder name from the display name; null means that it gave none.
    if (!allocated)
        fail("invalid argument");
    const std::string folder = allocated.get();
    const fs::path target = models_dir / folder;
    const fs::path staging = models_dir / (std::string(kImportPrefix) + folder);
    // Left by an earlier import that was cut off; its files must not mix with the new ones.
    if (path_exists(staging))
        if (auto failure = remove_folder(staging))
            fail("清理临时目录失败: " + *failure);
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec)
        fail("创建模型目录失败: " + ec.message());
    // Made only once the folder exists. From here on, each throw removes the staging folder.
    StagingGuard guard{staging};

    const std::string det_name = source_file_name(det);
    std::string rec_name = source_file_name(rec);
    std::optional<std::string> dict_name;
    if (dict)
        dict_name = source_file_name(*dict);
    // Models from different folders may share a name. With det "model.onnx" and rec "Model.onnx",
    // rec is stored as "rec_Model.onnx"; case is ignored because some file systems do not tell the
    // two apart.
    if (same_ignoring_ascii_case(rec_name, det_name))
        rec_name = "rec_" + rec_name;
    // Comes after the step above because it has to compare with the name under which rec is really
    // stored.
    if (dict_name && (same_ignoring_ascii_case(*dict_name, det_name) || same_ignoring_ascii_case(*dict_name, rec_name)))
        dict_name = "dict_" + *dict_name;
    // A prefix can break the name rule or meet another stored name; refuse before copying anything.
    for (const std::string* stored : {&rec_name, dict_name ? &*dict_name : nullptr})
        if (stored && !is_valid_file_name(*stored))
            fail("文件名无效: " + *stored);
    // A prefix can create a new clash: with det "dict_x", rec "x" and dict "x", the dictionary
    // becomes "dict_x" and meets det. A prefixed rec needs no such test, being four characters
    // longer than the det name it matched.
    if (dict_name && (same_ignoring_ascii_case(*dict_name, det_name) || same_ignoring_ascii_case(*dict_name, rec_name)))
        fail("导入的文件名重复: " + *dict_name);

    copy_model_file(staging, det_name, det);
    copy_model_file(staging, rec_name, rec);
    if (dict)
        copy_model_file(staging, *dict_name, *dict);
    const fs::path stored_dict = dict_name ? staging / *dict_name : fs::path();
    // Checks the copies, not the sources, so what passes is exactly what gets installed.
    checked([&](char* err, size_t len) {
        return ppocr_check_model_files((staging / det_name).c_str(), (staging / rec_name).c_str(),
                                       dict_name ? stored_dict.c_str() : nullptr, err, len);
    });
    // An imported model has no catalogue id.
    write_manifest(staging, display, det_name, rec_name, dict_name, std::nullopt);
    rename_or_throw(staging, target, "模型目录就位失败: ");
    // Set only after the rename, so that a failed move still cleans up. A failure in read_folder()
    // then leaves the imported model in place.
    guard.keep = true;
    return read_folder(models_dir, folder);
}

void delete_model(const fs::path& models_dir, const std::string& id)
{
    // An empty id means the loose default model. Files that are missing or are links are skipped,
    // so deleting it twice is no error.
    if (id.empty()) {
        for (std::string_view file : kLooseFiles) {
            const fs::path path = models_dir / file;
            if (!is_plain_file(path))
                continue;
            std::error_code ec;
            fs::remove(path, ec);
            if (ec)
                fail("删除模型失败: " + ec.message());
        }
        return;
    }
    // The dot test keeps staging folders from being deleted as if they were models.
    if (!is_valid_file_name(id) || id.front() == '.')
        fail("模型 id 无效: " + id);
    const fs::path target = models_dir / id;
    // The manifest must be there, so a folder that merely lies in the models folder is not deleted
    // as a model.
    if (!is_plain_directory(target) || !is_plain_file(target / kManifestFile))
        fail("不是模型目录: " + target.string());
    if (auto failure = remove_folder(target))
        fail("删除模型失败: " + *failure);
}

void clean_staging(const fs::path& models_dir)
{
    std::error_code ec;
    std::vector<fs::path> leftovers;
    // A models folder that is missing or cannot be read sets ec, and the loop does not start. Only
    // real folders are collected, not files or links with such names.
    for (fs::directory_iterator it(models_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if ((name.starts_with(kDownloadPrefix) || name.starts_with(kImportPrefix)) && is_plain_directory(it->path()))
            leftovers.push_back(it->path());
    }
    // Deleting waits until the listing is done, because what an iterator shows of entries removed
    // meanwhile is unspecified. A folder that cannot be removed is passed over.
    for (const auto& folder : leftovers)
        remove_folder(folder);
}

} // namespace velqa::model_installer
