// Long lines read in pieces, with the real ONNX Runtime and the real PP-OCR models: each line's
// text is the one it has read whole, and the lines keep their order.
#include "engine_state.h"
#include "line_recognizer.h"
#include "ocr_pipeline.h"
#include "ort_runtime.h"
#include "tests/engines/ocr/text_image.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>

namespace velqa::ocr {
namespace {

// Each rendered line is recognised twice from the same box, once whole and once in pieces. Both
// results are compared with each other and with the source text, so an error common to both
// readings shows too.
TEST(OcrPieces, ALongLineReadInPiecesReadsAsItDoesWhole)
{
    const auto third_party = [](const char* relative) {
        return QDir(velqa::test::third_party_dir()).filePath(QString::fromLatin1(relative)).toStdString();
    };
    OrtRuntime::load(third_party("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1"));
    EngineState engine = ppocr_create_engine(third_party("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx"),
                                             third_party("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx"),
                                             third_party("ocr-models/assets/ppocr_keys_v1.txt"));
    const char* words[] = {"harbour", "builds", "narrow", "counts", "river", "record", "square", "shows", "column"};
    QStringList lines;
    for (int line = 0; line < 3; ++line) {
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QString::fromLatin1(words[(i * 7 + line * 3) % 9]) +
                    (i % 6 == 5 ? QStringLiteral(", ") : QStringLiteral(" "));
        lines << text.trimmed() + QStringLiteral(" %1.").arg(line + 1);
    }
    const QImage rgb = velqa::test::to_rgb888(velqa::test::render_text_lines(lines, 2300, 140, 13));
    const RgbImage image{rgb.constBits(), std::size_t(rgb.width()), std::size_t(rgb.height()),
                         std::size_t(rgb.bytesPerLine())};
    const auto boxes = ppocr_detect_boxes(engine.det, image, {});
    ASSERT_TRUE(boxes);
    // One box for each line, in drawing order, is what lets index i name both a box and its source
    // text below.
    ASSERT_EQ(boxes->size(), 3u);
    const StoppableRuns runs(*OrtRuntime::loaded());
    for (std::size_t i = 0; i < boxes->size(); ++i) {
        SCOPED_TRACE(i);
        const Box& box = (*boxes)[i];
        const uint32_t width = recognition_input_width(box, engine.rec_height);
        // The input must be wider than one piece and have at least one cut; otherwise both calls
        // below could read the line whole and the comparison would prove nothing.
        ASSERT_GT(width, kPieceColumns);
        ASSERT_FALSE(piece_cuts(crop_box(image, box), width, kPieceColumns).empty());
        // The last argument 0 turns the cutting off; the next call leaves it at its default and
        // reads in pieces.
        const auto whole = ppocr_recognize_box(engine, image, box, runs, 0);
        const auto pieces = ppocr_recognize_box(engine, image, box, runs);
        ASSERT_TRUE(whole && pieces);
        EXPECT_EQ(pieces->text, whole->text);
        EXPECT_EQ(pieces->text, lines[int(i)].toStdString());
        // Equal sizes are asserted before the loop, which indexes both character lists with the
        // same c.
        ASSERT_EQ(pieces->chars.size(), whole->chars.size());
        for (std::size_t c = 0; c < pieces->chars.size(); ++c)
            EXPECT_NEAR(pieces->chars[c].centre, whole->chars[c].centre, 0.01f) << c;
    }
}

} // namespace
} // namespace velqa::ocr
