// What a loaded, idle engine holds of the runtime's code: its load and each idle trim give the
// runtime's read-only pages back to the file cache, and a recognition after either reads as
// before. Through the flat interface, with the real ONNX Runtime and the real PP-OCR models.
#include "engines/ocr/include/ppocr.h"
#include "ort_runtime.h"
#include "tests/engines/ocr/text_image.h"
#include "tests/support/mapped_pages.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velqa::ocr {
namespace {

std::string idle_test_asset(const QString& relative)
{
    return QDir(velqa::test::third_party_dir()).filePath(relative).toStdString();
}

struct IdleReading {
    bool ok = false;
    std::vector<std::string> texts;
    std::vector<std::vector<double>> points;
};

IdleReading read_page(PpocrEngine* engine, const QImage& source)
{
    const QImage rgb = velqa::test::to_rgb888(source);
    VqOcrLine* lines = nullptr;
    size_t count = 0;
    char err[512] = {};
    IdleReading r;
    r.ok = ppocr_engine_recognize(engine, rgb.constBits(), size_t(rgb.sizeInBytes()), size_t(rgb.width()),
                                  size_t(rgb.height()), size_t(rgb.bytesPerLine()), nullptr, nullptr, &lines, &count,
                                  err, sizeof err);
    EXPECT_TRUE(r.ok) << err;
    for (size_t i = 0; i < count; ++i) {
        r.texts.emplace_back(lines[i].text);
        r.points.emplace_back(lines[i].points, lines[i].points + 8);
    }
    ppocr_lines_free(lines, count);
    return r;
}

TEST(OcrIdleMemory, TheLoadAndEachIdleTrimGiveBackTheRuntimesCodeAndReadingStaysTheSame)
{
    char err[512] = {};
    ASSERT_TRUE(ppocr_init_runtime(
        idle_test_asset("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1").c_str(), err, sizeof err))
        << err;
    PpocrEngine* engine =
        ppocr_engine_new(idle_test_asset("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx").c_str(),
                         idle_test_asset("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx").c_str(),
                         idle_test_asset("ocr-models/assets/ppocr_keys_v1.txt").c_str(), err, sizeof err);
    ASSERT_NE(engine, nullptr) << err;
    // The runtime's entry for a model run: its code runs in every run (the load's own included)
    // and in nothing else.
    const void* run_code = reinterpret_cast<const void*>(OrtRuntime::loaded()->api().Run);

    EXPECT_EQ(velqa::test::mapped_pages(run_code), 0) << "the load's runs left the runtime's code mapped";
    const QImage page = velqa::test::render_text_lines({"Idle engines keep little"}, 480, 120, 28);
    const IdleReading first = read_page(engine, page);
    ASSERT_FALSE(first.texts.empty());
    EXPECT_EQ(velqa::test::mapped_pages(run_code), 1) << "a run maps the code it runs";

    EXPECT_TRUE(velqa::test::wait_until([&] { return velqa::test::mapped_pages(run_code) == 0; }, 30000))
        << "the idle trim left the runtime's code mapped";
    const IdleReading again = read_page(engine, page);
    EXPECT_EQ(again.texts, first.texts);
    EXPECT_EQ(again.points, first.points);

    ppocr_engine_release(engine);
    ppocr_engine_free(engine);
}

} // namespace
} // namespace velqa::ocr
