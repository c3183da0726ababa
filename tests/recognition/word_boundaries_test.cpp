// Word boundaries through ICU and through Qt's finder with adjacent word pieces merged.
#include "recognition/word_boundaries.h"

#include <gtest/gtest.h>

namespace velqa {
namespace {

struct BoundaryCase {
    const char* text;
    QList<int> icu;
    QList<int> fallback;
};

TEST(WordBoundaries, SplitLatinAndChineseIntoWordsOnBothPaths)
{
    const BoundaryCase cases[] = {
        {"", {0}, {0}},
        {"hello world", {0, 5, 6, 11}, {0, 5, 6, 11}},
        // The finder splits ideographs one by one; the fallback merges them into one segment,
        // while ICU's dictionary finds the words.
        {"今天天气很好", {0, 2, 4, 6}, {0, 6}},
        {"well-known", {0, 4, 5, 10}, {0, 4, 5, 10}},
        {"a, b", {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
    };
    for (const BoundaryCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(word_boundaries(text), c.icu) << c.text;
        EXPECT_EQ(qt_word_boundaries(text), c.fallback) << c.text;
    }
}

TEST(WordBoundaries, CountUtf16UnitsForCharactersOutsideTheBasicPlane)
{
    const QString text = QString::fromUtf8("𠀀𠀁 ok"); // two ideographs of four units
    const QList<int> icu = word_boundaries(text);
    ASSERT_FALSE(icu.isEmpty());
    EXPECT_EQ(icu.front(), 0);
    EXPECT_EQ(icu.back(), 7);
    EXPECT_TRUE(icu.contains(4) && icu.contains(5));
    EXPECT_EQ(qt_word_boundaries(text), (QList<int>{0, 4, 5, 7}));
}

} // namespace
} // namespace velqa
