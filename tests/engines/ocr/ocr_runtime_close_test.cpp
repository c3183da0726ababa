// Closing ONNX Runtime for the process's exit: the gate that counts the calls under way, and the
// real runtime once closed: the call under way ends, nothing later goes in, and releasing what
// the engine holds touches nothing.
#include "engine_state.h"
#include "ocr_error.h"
#include "ocr_pipeline.h"
#include "ort_runtime.h"
#include "ppocr.h"
#include "runtime_gate.h"
#include "tests/engines/ocr/text_image.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace velqa::ocr {
namespace {

using namespace std::chrono_literals;

TEST(RuntimeGate, ClosingRefusesLaterCallsAndWaitsOnlyForTheOnesUnderWay)
{
    RuntimeGate idle;
    EXPECT_TRUE(idle.close(0ms));
    EXPECT_FALSE(idle.enter());

    // A call that stays inside: the close gives up at its deadline, and refuses new calls at once.
    RuntimeGate stuck;
    ASSERT_TRUE(stuck.enter());
    EXPECT_FALSE(stuck.close(0ms));
    EXPECT_FALSE(stuck.enter());
    stuck.leave();
    EXPECT_TRUE(stuck.close(0ms));

    // A call that returns while the close waits: the close ends once it has left, not later.
    RuntimeGate busy;
    ASSERT_TRUE(busy.enter());
    std::atomic<bool> left{false};
    std::thread call([&] {
        while (!busy.closed())
            std::this_thread::yield();
        left = true;
        busy.leave();
    });
    EXPECT_TRUE(busy.close(60s));
    EXPECT_TRUE(left.load());
    call.join();
}

std::string close_test_third_party(const char* relative)
{
    return QDir(velqa::test::third_party_dir()).filePath(QString::fromUtf8(relative)).toStdString();
}

// Ends the child with what went wrong, which the parent's expectation prints.
[[noreturn]] void fail_close_child(const std::string& why)
{
    std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

bool is_runtime_closed_error(const OcrError& e)
{
    return std::string(e.what()).find("ONNX Runtime 已关闭") != std::string::npos;
}

// Loads an engine, closes the runtime while a detection of a large page runs on another thread,
// and checks the runtime from then on. Runs in a child: a closed runtime stays closed.
[[noreturn]] void close_while_detecting()
{
    OrtRuntime::load(close_test_third_party("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1"));
    OrtRuntime& rt = *OrtRuntime::loaded();
    const std::string det = close_test_third_party("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx");
    auto engine = std::make_unique<EngineState>(
        ppocr_create_engine(det, close_test_third_party("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx"),
                            close_test_third_party("ocr-models/assets/ppocr_keys_v1.txt")));

    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines.append(QStringLiteral("Line %1 of a page that keeps the detection busy").arg(i));
    const QImage page = velqa::test::to_rgb888(velqa::test::render_text_lines(lines, 1800, 2400, 28));
    const auto started = rt.inference_wall_time();
    std::optional<std::string> outcome; // set by the detection thread: "" read, else its error
    std::thread detection([&] {
        try {
            ppocr_detect_and_recognize(*engine, page.constBits(), std::size_t(page.sizeInBytes()),
                                       std::size_t(page.width()), std::size_t(page.height()),
                                       std::size_t(page.bytesPerLine()), {});
            outcome = std::string();
        } catch (const OcrError& e) {
            outcome = std::string(e.what());
        }
    });
    // Close once a run of this detection is under way or done.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (rt.inference_wall_time() == started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!ppocr_close_runtime(60000))
        fail_close_child("a call was still inside the runtime when the close returned");
    detection.join();
    if (!outcome || (!outcome->empty() && outcome->find("ONNX Runtime 已关闭") == std::string::npos))
        fail_close_child("the detection ended with " + outcome.value_or("nothing"));

    // Nothing goes in any more: loads and runs fail with the closing message.
    try {
        OrtSession::load(rt, det, "det", 1);
        fail_close_child("a session loaded after the close");
    } catch (const OcrError& e) {
        if (std::string(e.what()).rfind("加载 det 模型失败: ", 0) != 0 || !is_runtime_closed_error(e))
            fail_close_child(std::string("the load failed with ") + e.what());
    }
    std::vector<float> zeros(3 * 64 * 64, 0.0f);
    try {
        engine->det.front()->run({1, 3, 64, 64}, zeros.data(), zeros.size(), "det 推理失败: ");
        fail_close_child("a run went in after the close");
    } catch (const OcrError& e) {
        if (!is_runtime_closed_error(e))
            fail_close_child(std::string("the run failed with ") + e.what());
    }
    if (engine->det.front()->input_shape() || make_shrink_run_options(rt))
        fail_close_child("a read-out went into the runtime after the close");
    // The sessions are let go without a call into the runtime; a second close finds nothing inside.
    engine.reset();
    if (!ppocr_close_runtime(0))
        fail_close_child("the second close found a call inside");
    std::exit(0);
}

std::atomic<bool> close_test_lanes_done{false};
std::string close_test_lanes_fault; // written by the lanes' thread before it sets done

// Registered before the runtime is loaded, so it runs after the runtime library's exit
// tear-down: the load outlives that as long as it takes, as one does when the rest of the
// program's exit takes long.
void close_test_let_the_lanes_finish()
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!close_test_lanes_done.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (!close_test_lanes_done.load())
        fail_close_child("the lanes' loads did not end");
    if (!close_test_lanes_fault.empty())
        fail_close_child(close_test_lanes_fault);
}

// The exit while an engine adds its detection lanes on another thread: once the runtime is closed,
// the exit's tear-down of the runtime library runs with no load inside it, and the loads that
// come later fail without going in. (A load that went into the torn-down runtime failed with its
// own message, "Invalid tensor data type", or crashed.)
[[noreturn]] void exit_while_lanes_load()
{
    std::atexit(close_test_let_the_lanes_finish);
    OrtRuntime::load(close_test_third_party("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1"));
    auto* engine =
        new EngineState(ppocr_create_engine(close_test_third_party("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx"),
                                            close_test_third_party("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx"),
                                            close_test_third_party("ocr-models/assets/ppocr_keys_v1.txt")));
    engine->det_share.lanes = 4; // as many as any machine makes
    std::atomic<bool> adding{false};
    std::thread([engine, &adding] {
        adding = true;
        for (int round = 0; round < 8; ++round) {
            try {
                add_detection_lanes(*engine, engine->det_share.lanes);
            } catch (const OcrError& e) {
                if (!is_runtime_closed_error(e))
                    close_test_lanes_fault = std::string("a lane's load failed with ") + e.what();
            }
            engine->det.resize(1);
        }
        close_test_lanes_done = true;
    }).detach();
    while (!adding.load())
        std::this_thread::yield();
    if (!ppocr_close_runtime(60000))
        fail_close_child("a lane's load was still inside the runtime when the close returned");
    std::exit(0);
}

// A run's output still being read when the close comes: its data is the runtime's memory, so the
// close counts it as a call under way until it is released.
[[noreturn]] void close_while_a_tensor_is_read()
{
    OrtRuntime::load(close_test_third_party("onnxruntime-node/bin/napi-v6/linux/x64/libonnxruntime.so.1"));
    auto engine = std::make_unique<EngineState>(
        ppocr_create_engine(close_test_third_party("ocr-models/assets/ch_PP-OCRv4_det_infer.onnx"),
                            close_test_third_party("ocr-models/assets/ch_PP-OCRv4_rec_infer.onnx"),
                            close_test_third_party("ocr-models/assets/ppocr_keys_v1.txt")));
    std::vector<float> zeros(3 * 64 * 64, 0.0f);
    auto out = std::make_unique<OrtTensor>(
        engine->det.front()->run({1, 3, 64, 64}, zeros.data(), zeros.size(), "det 推理失败: "));
    if (ppocr_close_runtime(0))
        fail_close_child("the close did not wait for an output in use");
    out.reset();
    if (!ppocr_close_runtime(0))
        fail_close_child("the close still counted a released output");
    engine.reset();
    std::exit(0);
}

TEST(OcrRuntimeClose, AnOutputInUseCountsAsACallUnderWay)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(close_while_a_tensor_is_read(), ::testing::ExitedWithCode(0), "");
}

TEST(OcrRuntimeClose, TheCallUnderWayEndsAndNothingLaterGoesIn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(close_while_detecting(), ::testing::ExitedWithCode(0), "");
}

TEST(OcrRuntimeClose, TheExitWhileLanesLoadLeavesCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exit_while_lanes_load(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace velqa::ocr
