/*
 * Checks what crosses the boundary between engine code and its flat interface: error texts,
 * contained faults, returned strings, JSON and pool calls. Faults are followed through a
 * process-wide callback that appends each report to a shared list under a mutex. A test that
 * counts reports clears the list, installs the callback, causes the fault and then removes the
 * callback. Work on other threads has ended before the list is read, so those reads take no lock.
 */
#include "engine_common.h"
#include "engine_frame.hpp"
#include "engine_json.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using velqa::engine::write_error;

// The X bytes make a missing or misplaced terminator visible, since they would appear in the
// returned string.
std::string written(const char* text, std::size_t len)
{
    std::vector<char> buf(len + 4, 'X');
    write_error(buf.data(), len, text);
    return std::string(buf.data());
}

TEST(ErrorBuffer, CutNeverSplitsACharacter)
{
    // The length includes the terminator: "abc" in 3 bytes leaves "ab". A four-byte character
    // after "a" needs 1 + 4 + 1 = 6 bytes, and with 5 it is dropped whole.
    struct Case {
        const char* text;
        std::size_t len;
        const char* expected;
    };
    // "é" is 2 bytes, "中" 3, "😀" 4.
    const Case cases[] = {
        {"abc", 1, ""},  {"abc", 3, "ab"}, {"abc", 4, "abc"}, {"abc", 100, "abc"}, {"aé", 3, "a"},
        {"aé", 4, "aé"}, {"é", 2, ""},     {"a中", 3, "a"},   {"a中", 4, "a"},     {"a中", 5, "a中"},
        {"中", 2, ""},   {"a😀", 4, "a"},   {"a😀", 5, "a"},    {"a😀", 6, "a😀"},     {"😀b", 5, "😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.len));
        EXPECT_EQ(written(c.text, c.len), c.expected);
    }
}

TEST(ErrorBuffer, NullOrEmptyBufferIsLeftAlone)
{
    // A null buffer must be ignored even when the length claims there is room.
    write_error(nullptr, 10, "abc");
    char one = 'X';
    write_error(&one, 0, "abc");
    EXPECT_EQ(one, 'X');
    // One byte has room for the terminator alone, so the text is cut to nothing.
    write_error(&one, 1, "abc");
    EXPECT_EQ(one, '\0');
}

// Reports may arrive from a worker or pool thread, so additions are guarded.
std::mutex reports_mutex;
// Kept at file level because the callback is a plain function pointer without a context argument.
std::vector<std::string> reports;

void collect(const char* report)
{
    std::lock_guard lock(reports_mutex);
    reports.emplace_back(report);
}

void take_reports()
{
    std::lock_guard lock(reports_mutex);
    reports.clear();
}

// A flat function as an engine writes one.
int fallible(int fail_how, char* err, std::size_t err_len)
{
    // The leading 1 is what guarded returns after a fault; without a fault the lambda's own 0
    // comes through.
    return velqa::engine::guarded(1, err, err_len, [&] {
        if (fail_how == 1)
            throw std::runtime_error("bad input");
        // An int is not a std::exception, so there is no message to read from it.
        if (fail_how == 2)
            throw 42;
        return 0;
    });
}

TEST(PanicContainment, FaultReachesCallbackOnceAndReturnsFailure)
{
    take_reports();
    engine_set_panic_callback(&collect);
    char err[512] = {};
    EXPECT_EQ(fallible(0, err, sizeof err), 0);
    EXPECT_TRUE(reports.empty());

    // Linux keeps at most 15 bytes of a thread name, so the report below is expected to begin with
    // "ocr-worker-with".
    velqa::engine::set_thread_name("ocr-worker-with-a-long-name");
    EXPECT_EQ(fallible(1, err, sizeof err), 1);
    ASSERT_EQ(reports.size(), 1u);
    // The buffer holds the message only, the report the whole story.
    EXPECT_STREQ(err, "bad input");
    // rfind with position 0 matches only at the start, so this is a prefix check.
    EXPECT_EQ(reports[0].rfind("thread 'ocr-worker-with'", 0), 0u) << reports[0];
    EXPECT_NE(reports[0].find("' panicked at "), std::string::npos);
    EXPECT_NE(reports[0].find("engine_frame_test.cpp:"), std::string::npos);
    EXPECT_NE(reports[0].find(":\nbad input"), std::string::npos);
    // The callback is shared by the whole process and would otherwise go on collecting reports
    // from later tests.
    engine_set_panic_callback(nullptr);
}

TEST(PanicContainment, FaultWithoutMessageGetsThePlaceholder)
{
    take_reports();
    engine_set_panic_callback(&collect);
    char err[512] = {};
    EXPECT_EQ(fallible(2, err, sizeof err), 1);
    EXPECT_EQ(std::string(err), velqa::engine::kFaultWithoutMessage);
    ASSERT_EQ(reports.size(), 1u);
    engine_set_panic_callback(nullptr);
}

TEST(PanicContainment, SecondCallbackReplacesTheFirstAndWorkerThreadsReport)
{
    take_reports();
    // Static, because a lambda can become a plain function pointer only if it captures nothing.
    static std::atomic<int> first_calls{0};
    engine_set_panic_callback([](const char*) { ++first_calls; });
    engine_set_panic_callback(&collect);
    // An exception that leaves a thread's function ends the process through std::terminate, so
    // run_thread_body has to contain it.
    std::thread worker([] { velqa::engine::run_thread_body([] { throw std::logic_error("worker fault"); }); });
    worker.join();
    EXPECT_EQ(first_calls.load(), 0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("worker fault"), std::string::npos);
    engine_set_panic_callback(nullptr);
}

TEST(ReturnedText, NulBytesAreRemovedOrRefused)
{
    // The length is given because a string built from the bare literal would stop at the NUL. One
    // function drops that byte; the other refuses the text and returns null.
    char* text = velqa::engine::to_c_string(std::string("a\0b", 3));
    EXPECT_STREQ(text, "ab");
    engine_string_free(text);
    EXPECT_EQ(velqa::engine::to_c_string_or_null(std::string("a\0b", 3)), nullptr);
    engine_string_free(nullptr);
    // A null buffer is accepted even with a length that is not zero.
    engine_buffer_free(nullptr, 10);
}

TEST(CompactJson, WritesMembersInOrderWithTheEscapes)
{
    velqa::engine::JsonWriter w;
    w.begin_object()
        .key("id")
        .value(std::int64_t{-5})
        .key("title")
        .null()
        .key("text")
        .value("q\"\\\b\f\n\r\t\x01 中")
        .key("list")
        .begin_array()
        .value(true)
        .value(std::uint64_t{18446744073709551615ull})
        .end_array()
        .key("empty")
        .begin_array()
        .end_array()
        .key("maybe")
        .value(std::optional<std::int64_t>{})
        .end_object();
    EXPECT_EQ(
        w.str(),
        R"({"id":-5,"title":null,"text":"q\"\\\b\f\n\r\t\u0001 中","list":[true,18446744073709551615],"empty":[],"maybe":null})");
}

} // namespace

// The flat pool call: every item once, whatever the split, and a faulting piece fails the call.
struct RangeVisits {
    // The counters get their number at construction, since atomics cannot be moved and the vector
    // could not grow later.
    explicit RangeVisits(std::size_t items) : counts(items) {}
    std::vector<std::atomic<int>> counts;
    // This default lies beyond the items used here, so no fault is raised unless a test sets one.
    std::uint64_t faulting_item = UINT64_MAX;
};

// Handles the items from first up to but not including end. Pieces may run on different threads at
// once, which is why the counters are atomic.
void visit_range(void* context, std::uint64_t first, std::uint64_t end)
{
    auto& visits = *static_cast<RangeVisits*>(context);
    for (std::uint64_t i = first; i < end; ++i) {
        // Counted before the fault is raised, so the faulting item itself also counts as visited.
        ++visits.counts[static_cast<std::size_t>(i)];
        if (i == visits.faulting_item)
            throw std::runtime_error("bad row");
    }
}

TEST(SharedPool, EveryItemIsVisitedOnceWhateverTheGrain)
{
    struct Case {
        std::uint64_t items;
        std::uint64_t grain;
    };
    // The pairs cover no items, fewer than one grain, one more than a grain, a grain of 0, and
    // 4099 items, which is 64 * 64 + 3 and leaves a short rest.
    const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {9, 8}, {1000, 0}, {1000, 1}, {4099, 64}, {100000, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, grain " + std::to_string(c.grain));
        RangeVisits visits(static_cast<std::size_t>(c.items));
        EXPECT_EQ(engine_parallel_for(c.items, c.grain, &visit_range, &visits), ENGINE_OK);
        for (std::size_t i = 0; i < visits.counts.size(); ++i)
            ASSERT_EQ(visits.counts[i].load(), 1) << "item " << i;
    }
}

TEST(SharedPool, NullBodyOrFaultingPieceFailsTheCall)
{
    EXPECT_EQ(engine_parallel_for(10, 1, nullptr, nullptr), ENGINE_FAILED);

    take_reports();
    engine_set_panic_callback(&collect);
    RangeVisits visits(4096);
    visits.faulting_item = 100;
    EXPECT_EQ(engine_parallel_for(4096, 8, &visit_range, &visits), ENGINE_FAILED);
    // Removed before the assertions, because a failed ASSERT returns from the test at once and
    // would leave the callback in place.
    engine_set_panic_callback(nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("bad row"), std::string::npos);
    // The faulting piece stops at its fault; no item is visited twice, none before it is missed.
    for (std::size_t i = 0; i < visits.counts.size(); ++i) {
        // Items after 100 may have been visited or not, so only a second visit is wrong for them.
        // Items 0 to 100 must have been visited exactly once.
        ASSERT_LE(visits.counts[i].load(), 1) << "item " << i;
        if (i <= 100) {
            ASSERT_EQ(visits.counts[i].load(), 1) << "item " << i;
        }
    }
}
