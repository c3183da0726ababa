/*
 * Checks downloaded or picked model files in a staging folder and renames them to their final
 * place, and deletes models again. A download must match the size and SHA-256 of its catalogue
 * entry before it is moved; an import is copied, test-loaded and given a manifest before its
 * folder appears. Staging folders lie inside the models folder itself, so a rename normally stays
 * on one volume. The folder on disk is the shared state, so two changes to the same folder must
 * not overlap.
 */
#include "model_installer.h"

#include "engine_state.h"
#include "ocr_error.h"
#include "utf8.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <openssl/evp.h>

namespace velqa::ocr {

namespace {

constexpr std::string_view kDownloadPrefix = ".download-";
constexpr std::string_view kImportPrefix = ".import-";
// Begins with kDownloadPrefix, so clean_staging also removes a leftover runtime folder.
constexpr std::string_view kRuntimeStaging = ".download-runtime";
constexpr std::string_view kPreviousSuffix = ".previous";

#if defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view kThisArch = "arm64";
#else
constexpr std::string_view kThisArch = "x64";
#endif

// Bytes outside A to Z, including those of multi-byte UTF-8 characters, pass through unchanged, so
// the result does not depend on the locale.
std::string ascii_lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return s;
}

// On a case-insensitive file system "Det.onnx" and "det.onnx" are one file, so import_model must
// treat them as a clash.
bool same_ignoring_ascii_case(const std::string& a, const std::string& b)
{
    return ascii_lower(a) == ascii_lower(b);
}

// Deletes a folder and everything in it, refusing a link in its place; links inside are removed,
// never followed. Returns the error text on failure.
std::optional<std::string> remove_folder(const fs::path& folder)
{
    if (!is_plain_directory(folder))
        return std::string("不是目录或是链接: ") + folder.string();
    // The error_code overload hands file-system failures back by value, which the destructor of
    // StagingGuard relies on, since it may run while another exception is unwinding.
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec)
        return ec.message();
    return std::nullopt;
}

void rename_or_throw(const fs::path& from, const fs::path& to, const std::string& prefix)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw OcrError(prefix + ec.message());
}

// Checks a staged file against its catalogue entry, right before it is moved where it is used.
void verify_staged_file(const fs::path& path, const RemoteFile& file)
{
    std::error_code ec;
    const bool regular = is_plain_file(path);
    // The placeholder 0 for a missing file or a link cannot pass for a match, because the next
    // test looks at regular first.
    const auto size = regular ? fs::file_size(path, ec) : 0;
    if (!regular || ec || size != file.size)
        throw OcrError("下载的文件不完整: " + file.name);
    // Hashing reads the whole file, so it comes after the cheap size test. The digests are
    // compared as text, so the catalogue has to hold lower-case hex.
    const auto digest = file_sha256(path);
    if (!digest || *digest != file.sha256)
        throw OcrError("下载的文件校验失败: " + file.name);
}

// Removes the staging folder of an import unless it was handed over.
struct StagingGuard {
    fs::path folder;
    bool keep = false;
    ~StagingGuard()
    {
        if (!keep)
            remove_folder(folder);
    }
};

InstalledModel place_default_model(const fs::path& models_dir, const fs::path& staging, const CatalogModel& model)
{
    // The two files move one after the other; an earlier pair is set aside first so that a failed
    // second move can put everything back and the folder never pairs a new det with an old rec.
    const fs::path det = models_dir / model.det, rec = models_dir / model.rec;
    // The old det waits inside staging, so on success it goes away together with that folder.
    const fs::path kept_det = staging / (model.det + std::string(kPreviousSuffix));
    const bool had_det = path_exists(det);
    if (had_det)
        rename_or_throw(det, kept_det, "模型文件就位失败: ");
    // The new det has to leave first to free the name for the old one. Errors are dropped here
    // because the caller reports the failure that led to the rollback.
    const auto restore_det = [&] {
        std::error_code ec;
        fs::rename(det, staging / model.det, ec);
        if (had_det)
            fs::rename(kept_det, det, ec);
    };
    std::error_code ec;
    fs::rename(staging / model.det, det, ec);
    if (ec) {
        if (had_det)
            fs::rename(kept_det, det, ec);
        throw OcrError("模型文件就位失败: " + ec.message());
    }
    // The old rec needs no copy set aside: the rename replaces it on success and leaves it where
    // it was on failure.
    fs::rename(staging / model.rec, rec, ec);
    if (ec) {
        const std::string why = ec.message();
        restore_det();
        throw OcrError("模型文件就位失败: " + why);
    }
    remove_folder(staging);
    // The empty id asks for the loose pair, which is looked up under kLooseDet and kLooseRec, so
    // the catalogue's det and rec must carry those names for the new files to be found.
    auto placed = ppocr_find_installed_model(models_dir, "");
    if (!placed)
        throw OcrError("默认模型就位后读取失败");
    return std::move(*placed);
}

} // namespace

std::optional<std::string> file_sha256(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The deleter frees the context on each of the early returns below.
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    std::vector<char> buffer(1 << 16);
    while (in) {
        // The last read is usually short and sets the fail bit, yet its bytes still count, hence
        // gcount. A file of 70000 bytes is hashed as 65536 and then 4464 bytes; an empty file
        // yields the digest of no data.
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(in.gcount())) != 1)
            return std::nullopt;
    }
    // The loop ends at the end of the file as well as on a read error; the bad bit tells the two
    // apart.
    if (in.bad())
        return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return std::nullopt;
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < length; ++i) {
        // Two digits with a leading zero, so byte 10 becomes "0a" and the 32 bytes give 64
        // characters; the third char of the buffer holds the terminator.
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// The pointer refers into the catalogue passed in and must not outlive it.
const CatalogRuntime* runtime_for_this_machine(const ModelCatalog& catalog)
{
    for (const auto& r : catalog.runtimes)
        if (r.arch == kThisArch)
            return &r;
    return nullptr;
}

std::string ppocr_source_file_name(const fs::path& path)
{
    // A path ending in a separator has an empty file name, which the name rule refuses.
    const std::string name = path.filename().string();
    if (!is_valid_utf8(name) || !ppocr_is_valid_file_name(name))
        throw OcrError("文件名无效: " + path.string());
    return name;
}

void ppocr_copy_model_file(const fs::path& folder, const std::string& name, const fs::path& source)
{
    std::error_code ec;
    fs::copy_file(source, folder / name, fs::copy_options::overwrite_existing, ec);
    if (ec)
        throw OcrError("复制 " + source.string() + " 失败: " + ec.message());
}

// The target name should be free: finish_model_download clears it first and import_model picks an
// unused one.
void ppocr_move_into_place(const fs::path& from, const fs::path& to)
{
    rename_or_throw(from, to, "模型目录就位失败: ");
}

// Each file is checked before anything installed is touched, so a bad download leaves the present
// version alone. On failure the staging folder stays until clean_staging or a later success.
InstalledModel finish_model_download(const ModelCatalog& catalog, const fs::path& models_dir, const std::string& id)
{
    const CatalogModel* model = catalog.find_model(id);
    if (!model)
        throw OcrError("清单里没有模型 " + id);
    const fs::path staging = models_dir / (std::string(kDownloadPrefix) + id);
    for (const RemoteFile& file : model->files)
        verify_staged_file(staging / file.name, file);
    // The default model lives as two loose files in the models folder and gets no manifest.
    if (model->is_default)
        return place_default_model(models_dir, staging, *model);

    ppocr_write_manifest(staging, Manifest{model->name, model->det, model->rec, model->dict, model->id});
    const fs::path target = models_dir / id;
    // A rename does not replace a filled folder, so the earlier version must go first. path_exists
    // also sees a link, which remove_folder then refuses.
    if (path_exists(target))
        if (auto failure = remove_folder(target))
            throw OcrError("替换旧模型失败: " + *failure);
    ppocr_move_into_place(staging, target);
    auto placed = ppocr_read_model_folder(models_dir, id);
    if (!placed)
        throw OcrError("模型目录就位后读取失败");
    return std::move(*placed);
}

void finish_runtime_download(const ModelCatalog& catalog, const fs::path& dir)
{
    const fs::path staging = dir / kRuntimeStaging;
    const fs::path staged = staging / kRuntimeFileName;
    const CatalogRuntime* runtime = runtime_for_this_machine(catalog);
    if (!runtime)
        throw OcrError("运行库就位失败: 清单里没有本机架构的运行库");
    // When the staged library is missing this check is skipped, and the rename below reports the
    // failure.
    if (path_exists(staged))
        verify_staged_file(staged, runtime->file);
    rename_or_throw(staged, dir / kRuntimeFileName, "运行库就位失败: ");
    remove_folder(staging);
}

// Names are settled before any copying, and the model becomes visible with the final rename, once
// its files and manifest are complete.
InstalledModel import_model(const fs::path& models_dir, const std::string& name, const fs::path& det,
                            const fs::path& rec, const std::optional<fs::path>& dict)
{
    const std::string display = trim_unicode_space(name);
    if (display.empty())
        throw OcrError("模型名称不能为空");
    const auto [folder, target] = ppocr_allocate_model_folder_name(models_dir, display);
    const fs::path staging = models_dir / (std::string(kImportPrefix) + folder);
    // Files left by an interrupted import under the same name would otherwise end up in the new
    // model.
    if (path_exists(staging))
        if (auto failure = remove_folder(staging))
            throw OcrError("清理临时目录失败: " + *failure);
    std::error_code ec;
    fs::create_directories(staging, ec);
    if (ec)
        throw OcrError("创建模型目录失败: " + ec.message());
    // From here on an exception removes the half-built folder.
    StagingGuard guard{staging};

    const std::string det_name = ppocr_source_file_name(det);
    std::string rec_name = ppocr_source_file_name(rec);
    std::optional<std::string> dict_name;
    if (dict)
        dict_name = ppocr_source_file_name(*dict);
    // With det "Model.onnx" and rec "model.onnx", rec is stored as "rec_model.onnx"; otherwise the
    // second copy could overwrite the first.
    if (same_ignoring_ascii_case(rec_name, det_name))
        rec_name = "rec_" + rec_name;
    if (dict_name && (same_ignoring_ascii_case(*dict_name, det_name) || same_ignoring_ascii_case(*dict_name, rec_name)))
        dict_name = "dict_" + *dict_name;
    // A prefix can break the name rule or meet another stored name; refuse before copying anything.
    for (const std::string* stored : {&rec_name, dict_name ? &*dict_name : nullptr})
        if (stored && !ppocr_is_valid_file_name(*stored))
            throw OcrError("文件名无效: " + *stored);
    // For example det "dict_a.txt" with rec and dict both "a.txt": the prefix turns dict into
    // "dict_a.txt", which meets det.
    if (dict_name && (same_ignoring_ascii_case(*dict_name, det_name) || same_ignoring_ascii_case(*dict_name, rec_name)))
        throw OcrError("导入的文件名重复: " + *dict_name);

    ppocr_copy_model_file(staging, det_name, det);
    ppocr_copy_model_file(staging, rec_name, rec);
    if (dict)
        ppocr_copy_model_file(staging, *dict_name, *dict);
    // The staged copies are tried, not the picked originals. No result is looked at, so a failure
    // has to arrive as an exception.
    ppocr_check_model_loads(staging / det_name, staging / rec_name,
                            dict_name ? std::optional<fs::path>(staging / *dict_name) : std::nullopt);
    // No catalogue id is recorded, as the model did not come from the catalogue.
    ppocr_write_manifest(staging, Manifest{display, det_name, rec_name, dict_name, std::nullopt});
    ppocr_move_into_place(staging, target);
    guard.keep = true;
    auto placed = ppocr_read_model_folder(models_dir, folder);
    if (!placed)
        throw OcrError("模型目录就位后读取失败");
    return std::move(*placed);
}

void delete_model(const fs::path& models_dir, const std::string& id)
{
    // The empty id means the loose pair. A file that is absent or a link is skipped, so deleting a
    // pair that is already gone succeeds.
    if (id.empty()) {
        for (std::string_view file : {kLooseDet, kLooseRec}) {
            const fs::path path = models_dir / file;
            if (!is_plain_file(path))
                continue;
            std::error_code ec;
            fs::remove(path, ec);
            if (ec)
                throw OcrError("删除模型失败: " + ec.message());
        }
        return;
    }
    // The name rule refuses separators and "..", which keeps the path inside models_dir; the
    // leading-dot test keeps staging folders out of reach.
    if (!ppocr_is_valid_file_name(id) || id.front() == '.')
        throw OcrError("模型 id 无效: " + id);
    const fs::path target = models_dir / id;
    // Requiring a manifest protects unrelated folders that happen to lie in the models folder.
    if (!is_plain_directory(target) || !is_plain_file(target / kManifestFile))
        throw OcrError("不是模型目录: " + target.string());
    if (auto failure = remove_folder(target))
        throw OcrError("删除模型失败: " + *failure);
}

void clean_staging(const fs::path& models_dir)
{
    std::error_code ec;
    // Paths are gathered first and deleted afterwards, so the directory does not change under the
    // iterator.
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(models_dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if ((name.starts_with(kDownloadPrefix) || name.starts_with(kImportPrefix)) && is_plain_directory(it->path()))
            leftovers.push_back(it->path());
    }
    for (const auto& folder : leftovers)
        remove_folder(folder);
}

} // namespace velqa::ocr
