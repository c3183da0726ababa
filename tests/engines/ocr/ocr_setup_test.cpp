// The dictionary and class-table rules of engine set-up and the sharing of processors between
// detection sessions, without a model.
#include "engine_state.h"
#include "ocr_error.h"

#include <gtest/gtest.h>

namespace velqa::ocr {
namespace {

TEST(Dictionary, SplitsLinesAsWritten)
{
    using Lines = std::vector<std::string>;
    struct Case {
        std::string text;
        Lines lines;
    } cases[] = {
        {"a\r\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a",
         {"a"}},
        {"\xEF\xBB\xBF\xEF\xBB\xBF", {}},
        {"", {}},
        {"\n\n", {"", ""}},
        {" x \r\n", {" x "}},
        {"a\rb", {"a\rb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(split_dictionary(c.text), c.lines);
    }
}

TEST(Dictionary, ClassTableFitsTheModelOrFailsWithBothCounts)
{
    const std::vector<std::string> lines(6623, "x");
    auto with_space = build_class_table(lines, 6625);
    ASSERT_EQ(with_space.size(), 6625u);
    EXPECT_EQ(with_space.front(), "");
    EXPECT_EQ(with_space.back(), " ");
    auto exact = build_class_table(lines, 6624);
    ASSERT_EQ(exact.size(), 6624u);
    EXPECT_EQ(exact.back(), "x");
    try {
        build_class_table(lines, 6626);
        ADD_FAILURE() << "no mismatch reported";
    } catch (const OcrError& e) {
        EXPECT_STREQ(e.what(), "字典有 6623 个字符，识别模型输出 6626 类，二者对不上");
    }
}

TEST(Dictionary, RecognitionHeightComesFromTheDeclaredInput)
{
    using Shape = std::optional<std::vector<int64_t>>;
    EXPECT_EQ(rec_input_height(Shape{{1, 3, 32, -1}}), 32u);
    EXPECT_EQ(rec_input_height(Shape{{-1, 3, -1, -1}}), 48u);
    EXPECT_EQ(rec_input_height(Shape{{1, 3}}), 48u);
    EXPECT_EQ(rec_input_height(std::nullopt), 48u);
}

// Under taskset or a quota the lanes share what the process may use, and none is left without a
// thread of its own.
TEST(DetectionLanes, ShareTheUsableProcessorsAndNeverGetNone)
{
    struct Case {
        unsigned usable, lanes, threads_each;
    } cases[] = {{0, 1, 1}, {1, 1, 1},  {2, 2, 1},  {3, 2, 1},  {4, 2, 2},  {7, 2, 3},
                 {8, 2, 4}, {12, 3, 4}, {15, 3, 5}, {16, 4, 4}, {20, 4, 5}, {64, 4, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usable);
        const DetectionShare got = detection_share(c.usable);
        EXPECT_EQ(got.lanes, c.lanes);
        EXPECT_EQ(got.threads_each, c.threads_each);
    }
}

} // namespace
} // namespace velqa::ocr
