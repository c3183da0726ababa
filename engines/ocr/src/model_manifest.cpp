/*
 * Reads, writes and names the models found in a models folder. A model is either a subfolder whose
 * manifest names its det, rec and optional dict files, or the loose pair lying directly in the
 * models folder, which has the empty id. Listing puts the loose pair first and then the subfolders
 * in case-insensitive order, leaving out without an error those whose manifest or files do not
 * hold up. File names from a manifest must pass the name rule before they are joined to a path.
 * The disk is read anew on each call.
 */
#include "model_manifest.h"

#include "engine_json.hpp"
#include "model_catalog.h"
#include "ocr_error.h"
#include "platform/base/plain_files.h"
#include "strict_json.hpp"
#include "utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace velqa::ocr {

namespace {

constexpr std::size_t kMaxNameChars = 64;
// Eight below kMaxNameChars, which leaves room for the "model_" prefix or a suffix such as "-12".
constexpr std::size_t kAllocatedNameChars = 56;
// Device names on Windows, refused here on every platform. They are upper case because the stem is
// upper-cased before the comparison.
constexpr std::string_view kReserved[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                          "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                          "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// Covers the C0 range, DEL and the C1 range.
bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// An empty file gives an empty string; nothing is returned when opening or reading fails.
std::optional<std::string> read_whole_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return text.str();
}

namespace base = velqa::platform::base;

// The entry itself, links not followed; nothing when it is missing or cannot be read.
std::optional<base::FileStatus> lstat_of(const fs::path& path)
{
    base::FileStatus st;
    if (base::file_status(path.string(), st) || st.kind == base::FileKind::missing)
        return std::nullopt;
    return st;
}

// Whether the path, links followed, names something other than a folder.
bool exists_and_not_folder(const fs::path& path)
{
    std::error_code error;
    // A failed query yields a status that exists() counts as false, so an unreadable path is
    // treated as absent. A link to a file passes, unlike in is_plain_file.
    const fs::file_status st = fs::status(path, error);
    return fs::exists(st) && !fs::is_directory(st);
}

// The caller says which field is last, as JSON allows no comma after it.
void write_json_string_field(std::string& out, std::string_view key, std::string_view value, bool last)
{
    out += "  ";
    velqa::engine::append_json_string(out, key);
    out += ": ";
    velqa::engine::append_json_string(out, value);
    out += last ? "\n" : ",\n";
}

// The id stays empty, which is how ppocr_find_installed_model recognises this entry. Name and
// catalogue id come from the catalogue's default model, whatever the two files contain.
std::optional<InstalledModel> loose_default_model(const fs::path& models_dir)
{
    const fs::path det = models_dir / kLooseDet, rec = models_dir / kLooseRec;
    if (!exists_and_not_folder(det) || !exists_and_not_folder(rec))
        return std::nullopt;
    const CatalogModel* def = ppocr_model_catalog().default_model();
    InstalledModel m;
    m.name = def ? def->name : std::string(kLooseFallbackName);
    m.det = det, m.rec = rec;
    if (def)
        m.catalog_id = def->id;
    return m;
}

} // namespace

bool is_plain_file(const fs::path& path)
{
    const auto st = lstat_of(path);
    return st && st->kind == base::FileKind::file;
}

bool is_plain_directory(const fs::path& path)
{
    const auto st = lstat_of(path);
    return st && st->kind == base::FileKind::folder;
}

// A dangling link counts as existing, so ppocr_allocate_model_folder_name does not hand out its
// name.
bool path_exists(const fs::path& path)
{
    return lstat_of(path).has_value();
}

// Checks the shape and not the file names; ppocr_read_model_folder applies the name rule to those.
std::optional<Manifest> parse_manifest(std::string_view text)
{
    auto doc = parse_strict_json(text);
    if (!doc || doc->kind != JsonValue::Kind::object)
        return std::nullopt;
    const auto required = [&](std::string_view key) -> std::optional<std::string> {
        const JsonValue* v = doc->find(key);
        if (!v || v->kind != JsonValue::Kind::string)
            return std::nullopt;
        return v->text;
    };
    bool bad = false;
    // An absent key and null both mean no value. Another type, such as "dict": 5, sets bad and
    // rejects the whole manifest, so the text returned in that case is not used.
    const auto optional = [&](std::string_view key) -> std::optional<std::string> {
        const JsonValue* v = doc->find(key);
        if (!v || v->kind == JsonValue::Kind::null)
            return std::nullopt;
        if (v->kind != JsonValue::Kind::string)
            bad = true;
        return v->text;
    };
    auto name = required("name"), det = required("det"), rec = required("rec");
    auto dict = optional("dict"), catalog_id = optional("catalog_id");
    if (!name || !det || !rec || bad)
        return std::nullopt;
    return Manifest{*name, *det, *rec, dict, catalog_id};
}

std::string manifest_text(const Manifest& m)
{
    std::string out = "{\n";
    write_json_string_field(out, "name", m.name, false);
    write_json_string_field(out, "det", m.det, false);
    // The last field present must carry no comma: without dict but with a catalogue id, rec gets
    // one and catalog_id ends the object. Absent values are left out, which parse_manifest reads
    // as none.
    write_json_string_field(out, "rec", m.rec, !m.dict && !m.catalog_id);
    if (m.dict)
        write_json_string_field(out, "dict", *m.dict, !m.catalog_id);
    if (m.catalog_id)
        write_json_string_field(out, "catalog_id", *m.catalog_id, true);
    return out + "}\n";
}

void ppocr_write_manifest(const fs::path& folder, const Manifest& manifest)
{
    const fs::path path = folder / kManifestFile;
    const std::string text = manifest_text(manifest);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes buffered bytes, so a full disk may first show here; the stream is therefore
    // tested again afterwards.
    if (out)
        out.close();
    if (!out)
        throw OcrError("写入 " + path.string() + " 失败: " + std::strerror(errno));
}

// Both slashes are in the set, so a name that passes is a single path component.
bool ppocr_is_forbidden_name_char(char32_t c)
{
    return std::u32string_view(U"<>:\"/\\|?*").find(c) != std::u32string_view::npos;
}

// Length counts code points, not bytes. A leading dot is allowed here; callers that must refuse it
// test for it themselves.
bool ppocr_is_valid_file_name(std::string_view name)
{
    if (!is_valid_utf8(name))
        return false;
    const std::vector<char32_t> cps = code_points(name);
    if (cps.empty() || cps.size() > kMaxNameChars)
        return false;
    for (char32_t c : cps)
        if (is_control(c) || ppocr_is_forbidden_name_char(c))
            return false;
    // Windows drops trailing spaces and dots, so such a name would not match the one on disk. This
    // also refuses "." and "..".
    if (cps.back() == U' ' || cps.back() == U'.')
        return false;
    // The stem ends at the first dot, so "con.tar.gz" becomes "CON" and is refused, while
    // "console.txt" passes.
    std::string stem(name.substr(0, name.find('.')));
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return std::find(std::begin(kReserved), std::end(kReserved), stem) == std::end(kReserved);
}

// The name is joined as given, so callers pass one they have checked or a folder they have just
// placed. Nothing is returned if the manifest or a file it names is unusable.
std::optional<InstalledModel> ppocr_read_model_folder(const fs::path& models_dir, const std::string& name)
{
    const fs::path folder = models_dir / name;
    const auto text = read_whole_file(folder / kManifestFile);
    if (!text)
        return std::nullopt;
    auto manifest = parse_manifest(*text);
    if (!manifest)
        return std::nullopt;
    const auto file_in_folder = [&](const std::string& file) -> std::optional<fs::path> {
        if (!ppocr_is_valid_file_name(file))
            return std::nullopt;
        const fs::path path = folder / file;
        if (!exists_and_not_folder(path))
            return std::nullopt;
        return path;
    };
    InstalledModel m;
    // A dict that is named but missing makes the whole model unusable; it is not treated as a
    // model without one.
    if (manifest->dict) {
        m.dict = file_in_folder(*manifest->dict);
        if (!m.dict)
            return std::nullopt;
    }
    auto det = file_in_folder(manifest->det);
    // rec is looked up after det was found, so the single test below covers both.
    auto rec = det ? file_in_folder(manifest->rec) : std::nullopt;
    if (!rec)
        return std::nullopt;
    m.id = name, m.name = manifest->name, m.det = *det, m.rec = *rec, m.catalog_id = manifest->catalog_id;
    return m;
}

std::vector<std::string> ppocr_model_folder_names(const fs::path& models_dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    // A missing models folder sets ec and gives an empty list; an error midway ends the loop with
    // the names gathered so far.
    fs::directory_iterator it(models_dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Staging folders begin with a dot and are skipped here, so unfinished models are not
        // listed.
        if (!is_plain_directory(it->path()) || !ppocr_is_valid_file_name(name) || name.front() == '.')
            continue;
        names.push_back(name);
    }
    return names;
}

void ppocr_sort_folder_names(std::vector<std::string>& names)
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(names.size());
    // std::move is just a cast, so the key is computed from n before the pair takes its contents.
    // Lower-casing once per name spares repeating it in each comparison.
    for (auto& n : names)
        keyed.emplace_back(unicode_lower(n), std::move(n));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[i].second);
}

// Turns a display name into an unused folder name without creating it: "a/b: c." becomes "a_b_ c",
// and "a_b_ c-2" if that is taken.
std::pair<std::string, fs::path> ppocr_allocate_model_folder_name(const fs::path& models_dir,
                                                                  const std::string& requested)
{
    std::u32string cleaned;
    for (char32_t c : code_points(utf8_prefix(requested, kAllocatedNameChars)))
        cleaned += is_control(c) || ppocr_is_forbidden_name_char(c) ? U'_' : c;
    const auto strip = [](char32_t c) { return c == U' ' || c == U'.'; };
    // A leading dot would make the folder invisible to the listing, and a trailing dot or space
    // breaks the name rule.
    while (!cleaned.empty() && strip(cleaned.front()))
        cleaned.erase(cleaned.begin());
    while (!cleaned.empty() && strip(cleaned.back()))
        cleaned.pop_back();
    std::string base;
    for (char32_t c : cleaned)
        append_utf8(base, c);
    const auto usable = [](const std::string& n) { return ppocr_is_valid_file_name(n) && n.front() != '.'; };
    // A name such as "..." is stripped to nothing and becomes "model"; a reserved one such as
    // "con" becomes "model_con".
    if (base.empty())
        base = "model";
    else if (!usable(base))
        base = usable("model_" + base) ? "model_" + base : "model";
    std::string name = base;
    // Counting starts at 2 because the plain name stands for the first.
    for (unsigned long n = 2; path_exists(models_dir / name); ++n)
        name = base + "-" + std::to_string(n);
    return {name, models_dir / name};
}

std::vector<InstalledModel> ppocr_list_installed_models(const fs::path& models_dir)
{
    std::vector<InstalledModel> list;
    if (auto loose = loose_default_model(models_dir))
        list.push_back(std::move(*loose));
    std::vector<std::string> names = ppocr_model_folder_names(models_dir);
    ppocr_sort_folder_names(names);
    for (const auto& name : names)
        if (auto model = ppocr_read_model_folder(models_dir, name))
            list.push_back(std::move(*model));
    return list;
}

std::optional<InstalledModel> ppocr_find_installed_model(const fs::path& models_dir, const std::string& id)
{
    if (id.empty()) {
        // The loose pair, if present, is the first entry, and folder models have non-empty ids, so
        // the search ends at once when it exists.
        for (auto& m : ppocr_list_installed_models(models_dir))
            if (m.id.empty())
                return std::move(m);
        return std::nullopt;
    }
    // The id is checked before it is joined to the path, so it cannot lead out of the models
    // folder or into a staging folder.
    if (!ppocr_is_valid_file_name(id) || id.front() == '.')
        return std::nullopt;
    return ppocr_read_model_folder(models_dir, id);
}

std::string installed_model_json(const InstalledModel& m)
{
    // A path need not be valid UTF-8, but JSON text must be, so such a path is refused with an
    // exception.
    const auto text = [](const fs::path& p) {
        std::string s = p.string();
        if (!is_valid_utf8(s))
            throw OcrError("path contains invalid UTF-8 characters");
        return s;
    };
    const std::string det = text(m.det), rec = text(m.rec);
    const std::optional<std::string> dict = m.dict ? std::optional<std::string>(text(*m.dict)) : std::nullopt;
    velqa::engine::JsonWriter w;
    w.begin_object().key("id").value(m.id).key("name").value(m.name).key("det").value(det).key("rec").value(rec);
    // Both keys are written even when there is no value, unlike in manifest_text.
    w.key("dict").value(dict).key("catalog_id").value(m.catalog_id).end_object();
    return w.take();
}

} // namespace velqa::ocr
