#pragma once
// What the tests on real models folders share: files written and read back, texts the OCR engine
// library returned taken and freed, model folders laid out, and a fresh models folder per test.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace velqa::test {

void write_file(const std::filesystem::path& path, std::string_view content);
std::string read_file(const std::filesystem::path& path);
// The text, or "<null>" for a null pointer; frees it with engine_string_free.
std::string take(char* text);
// A model folder with "det.onnx", "rec.onnx" and the given manifest text.
void add_model_folder(const std::filesystem::path& models, const std::string& name, const std::string& manifest);
// A manifest naming "det.onnx" and "rec.onnx"; extra is added inside the object.
std::string manifest_json(const std::string& name, const std::string& extra = "");

class ModelsFolder : public ::testing::Test {
  protected:
    QTemporaryDir temp;
    std::filesystem::path models = std::filesystem::path(temp.path().toStdString()) / "models";
    void SetUp() override { std::filesystem::create_directories(models); }
};

} // namespace velqa::test
