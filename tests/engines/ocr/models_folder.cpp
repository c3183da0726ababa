/*
 * Writes and reads small files byte for byte and lays out model folders whose model files are
 * one-byte placeholders.
 */
#include "tests/engines/ocr/models_folder.h"

#include "engine_common.h"

#include <fstream>
#include <iterator>

namespace velqa::test {

namespace fs = std::filesystem;

void write_file(const fs::path& path, std::string_view content)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content can be read back on
    // return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string take(char* text)
{
    // Copied before the free, since the pointer is invalid afterwards.
    std::string out = text ? text : "<null>";
    engine_string_free(text);
    return out;
}

void add_model_folder(const fs::path& models, const std::string& name, const std::string& manifest)
{
    write_file(models / name / "det.onnx", "d");
    write_file(models / name / "rec.onnx", "r");
    write_file(models / name / "model.json", manifest);
}

std::string manifest_json(const std::string& name, const std::string& extra)
{
    // extra follows the last value directly, so it must begin with its own comma.
    return R"({"name":")" + name + R"(","det":"det.onnx","rec":"rec.onnx")" + extra + "}";
}

} // namespace velqa::test
