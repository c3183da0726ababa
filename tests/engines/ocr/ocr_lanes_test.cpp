// The detection lanes an engine holds: one once loaded, the rest of its share made by the first
// detection with tiles for them, with the real ONNX Runtime and the real PP-OCR models.
#include "engine_state.h"
#include "ocr_error.h"
#include "ocr_pipeline.h"
#include "ort_runtime.h"
#include "tests/engines/ocr/document_screens.h"
#include "tests/engines/ocr/text_image.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace velqa::ocr {
namespace {

std::string third_party(const QString& relative)
{
    return QDir(velqa::test::third_party_dir()).filePath(relative).toStdString();
}

class OcrLanes : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        OrtRuntime::load(third_party("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1"));
    }
    static EngineState load(const std::string& det)
    {
        return ppocr_create_engine(det, third_party("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx"),
                                   third_party("ocr-models/assets/ppocr_keys_v1.txt"));
    }
    static std::size_t read(EngineState& engine, const QImage& source)
    {
        const QImage rgb = velqa::test::to_rgb888(source);
        const auto lines = ppocr_detect_and_recognize(engine, rgb.constBits(), std::size_t(rgb.sizeInBytes()),
                                                      std::size_t(rgb.width()), std::size_t(rgb.height()),
                                                      std::size_t(rgb.bytesPerLine()), {});
        return lines ? lines->size() : 0;
    }
    static std::string det_model() { return third_party("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx"); }
};

TEST_F(OcrLanes, ALoadedEngineHoldsOneLaneAndADetectionAddsWhatItsTilesUse)
{
    EngineState engine = load(det_model());
    ASSERT_EQ(engine.det.size(), 1u);
    if (engine.det_share.lanes < 2)
        GTEST_SKIP() << "one processor: one lane is the whole share";

    // One tile: nothing more to read side by side.
    EXPECT_GT(read(engine, velqa::test::render_text_lines({"Hello OCR lanes"}, 400, 120, 28)), 0u);
    EXPECT_EQ(engine.det.size(), 1u);

    // A 3840x2160 screen is fifteen tiles: the whole share, whose lines are those of the recorded
    // results' screen as the results test reads them with every lane.
    const auto screens = velqa::test::render_document_screens();
    const auto large =
        std::find_if(screens.begin(), screens.end(), [](const auto& screen) { return screen.image.width() == 3840; });
    ASSERT_NE(large, screens.end());
    const std::size_t lines = read(engine, large->image);
    EXPECT_EQ(engine.det.size(), engine.det_share.lanes);
    EXPECT_EQ(read(engine, large->image), lines);
    EXPECT_EQ(engine.det.size(), engine.det_share.lanes);
}

TEST_F(OcrLanes, ALaneThatDoesNotLoadFailsTheDetectionAndLeavesTheEngineAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString det = folder.filePath(QStringLiteral("det.onnx"));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(det_model()), det));
    EngineState engine = load(det.toStdString());
    if (engine.det_share.lanes < 2)
        GTEST_SKIP() << "one processor: no lane is added";
    ASSERT_TRUE(QFile::remove(det));
    try {
        add_detection_lanes(engine, engine.det_share.lanes);
        FAIL() << "a lane was made of a missing model";
    } catch (const OcrError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("加载 det 模型失败: ", 0), 0u) << e.what();
    }
    EXPECT_EQ(engine.det.size(), 1u);
    // The lane it holds still reads.
    EXPECT_GT(read(engine, velqa::test::render_text_lines({"Still reading"}, 400, 120, 28)), 0u);
}

} // namespace
} // namespace velqa::ocr
