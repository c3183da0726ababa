// Paragraph grouping of recognised lines: markers, mutual links, list and label cuts, runs of 30,
// and the features the link scorer sees.

#include "translation_ui/paragraph_grouping.h"
#include "translation_ui/paragraph_link_model.h"

#include <gtest/gtest.h>

namespace velqa::translation_ui {
namespace {

using Lines = QList<RecognisedLine>;

RecognisedLine line(const QString& text, double x, double y, double w, double h = 20)
{
    return {text, QRectF(x, y, w, h)};
}

// Lines of one left-aligned column, 20 px high at a 28 px pitch.
Lines column(const QStringList& texts, double x = 40, double y = 40, double w = 600)
{
    Lines lines;
    for (const QString& text : texts) {
        lines.push_back(line(text, x, y, w));
        y += 28;
    }
    return lines;
}

// Links every candidate, the nearer line below more strongly (feature 1: the pitch).
double nearest_first(std::span<const float, PARAGRAPH_LINK_FEATURES> f)
{
    return 10 - f[1];
}
double never_link(std::span<const float, PARAGRAPH_LINK_FEATURES>)
{
    return -1;
}

TEST(ParagraphHelpers, ComponentsMediansAndCharacterClasses)
{
    EXPECT_EQ(connected_components(5, {{3, 1}, {4, 0}}), (QList<QList<int>>{{0, 4}, {1, 3}, {2}}));
    EXPECT_EQ(connected_components(3, {}), (QList<QList<int>>{{0}, {1}, {2}}));
    EXPECT_EQ(connected_components(4, {{2, 3}, {1, 2}, {3, 1}}), (QList<QList<int>>{{0}, {1, 2, 3}}));

    EXPECT_EQ(median_of({5, 1, 3}), 3);
    EXPECT_EQ(median_of({4, 1, 3, 2}), 2.5);
    EXPECT_EQ(median_of({7}), 7);

    const std::pair<char16_t, bool> cjk[] = {{0x2fff, false}, {0x3000, true}, {0x30ff, true}, {0x3100, false},
                                             {0x3400, true},  {0x9fff, true}, {0xac00, true}, {0xd7af, true},
                                             {0xd7b0, false}, {0xf900, true}, {0xffef, true}, {0xfff0, false},
                                             {u'A', false}};
    for (const auto& [c, expected] : cjk)
        EXPECT_EQ(is_cjk_char(c), expected) << std::hex << int(c);
}

TEST(ParagraphHelpers, ListItemsAndLabelLines)
{
    const std::pair<const char16_t*, bool> list_items[] = {
        {u"1. First step", true}, {u"(2) second", true},
        {u"12) twelve", true},    {u"[3] cited", true},
        {u"\u2022 bullet", true}, {u"- dash item", true},
        {u"-dash", false},        {u"\u4e00\u3001\u5185\u5bb9", true},
        {u"o Option", true},      {u"o option", false},
        {u"1.5 metres", true},    {u"Plain sentence.", false},
        {u"2024 was", false},     {u"(\uac00) \ud56d", true},
    };
    for (const auto& [text, expected] : list_items)
        EXPECT_EQ(starts_like_list_item(QString::fromUtf16(text)), expected) << QString::fromUtf16(text).toStdString();

    const QRectF narrow(0, 0, 120, 20), wide(0, 0, 400, 20);
    const std::tuple<const char16_t*, QRectF, bool> labels[] = {
        {u"Introduction", narrow, true},
        {u"Introduction", wide, false},               // wider than eight line heights
        {u"Introduction:", narrow, false},            // closing punctuation
        {u"introduction", narrow, false},             // not capitalised
        {u"A Very Long Heading Here", narrow, false}, // three spaces
        {u"\u6982\u8981", narrow, true},
        {u"\u6982\u8981\u548c\u80cc\u666f", narrow, false}, // five CJK characters
        {u"1. Intro", narrow, false},
        {u"", narrow, false},
        {u"\u00c9tude", narrow, true},
    };
    for (const auto& [text, box, expected] : labels)
        EXPECT_EQ(is_label_line(QString::fromUtf16(text), box), expected) << QString::fromUtf16(text).toStdString();
}

TEST(ParagraphGrouping, EmptyAndSingleLines)
{
    EXPECT_TRUE(group_lines_into_paragraphs({}).isEmpty());
    EXPECT_EQ(group_lines_into_paragraphs({line("Just one line", 10, 10, 200)}), (QList<QList<int>>{{0}}));
}

TEST(ParagraphGrouping, MarkersAttachToTheLineTheyPrecede)
{
    // A bullet boxed on its own left of the second line, and a lone "7." with nothing to its right.
    Lines lines = column({"the first paragraph wraps onto", "a bulleted line of its own"}, 60);
    lines.push_back(line(QString::fromUtf16(u"\u2022"), 40, 68 + 4, 10, 12));
    lines.push_back(line("7.", 900, 300, 20));
    const QList<int> targets = find_marker_targets(lines);
    EXPECT_EQ(targets, (QList<int>{-1, -1, 1, -1}));

    // Even when everything links, the marked line starts a paragraph with its marker first.
    const QList<QList<int>> paragraphs = group_lines_into_paragraphs(lines, nearest_first);
    EXPECT_EQ(paragraphs, (QList<QList<int>>{{0}, {2, 1}, {3}}));
}

TEST(ParagraphGrouping, MarkersFarOrTallerStayOrdinaryLines)
{
    const Lines cases[] = {
        {line("Text of the line", 100, 40, 300), line("1.", 40, 40, 20)},     // more than a height away
        {line("Text of the line", 100, 40, 300), line("1.", 70, 40, 20, 40)}, // taller than 1.5 lines
        {line("Text of the line", 100, 40, 300), line("1.", 95, 40, 20)},     // centre not left of the line
        {line("Text of the line", 100, 40, 300), line("1.", 75, 80, 20)},     // below it
    };
    for (const Lines& lines : cases) {
        EXPECT_EQ(find_marker_targets(lines), (QList<int>{-1, -1}));
        EXPECT_EQ(group_lines_into_paragraphs(lines, never_link), (QList<QList<int>>{{0}, {1}}));
    }
}

TEST(ParagraphGrouping, ListItemsAndSecondLabelsCutALinkedGroup)
{
    const Lines items =
        column({"Steps to follow:", "(1) open the window", "then press the button", "- close it", "and leave"});
    EXPECT_EQ(group_lines_into_paragraphs(items, nearest_first), (QList<QList<int>>{{0}, {1, 2}, {3, 4}}));

    const Lines titles = column({"Introduction", "Overview"}, 40, 40, 120);
    EXPECT_EQ(group_lines_into_paragraphs(titles, nearest_first), (QList<QList<int>>{{0}, {1}}));
    const Lines title_and_text = {line("Introduction", 40, 40, 120),
                                  line("this sentence explains the whole document in detail", 40, 68, 600)};
    EXPECT_EQ(group_lines_into_paragraphs(title_and_text, nearest_first), (QList<QList<int>>{{0, 1}}));
}

TEST(ParagraphGrouping, LongParagraphsComeInRunsOfThirty)
{
    QStringList texts;
    for (int i = 0; i < 65; ++i)
        texts << QStringLiteral("continued words of a long wrapped paragraph line %1").arg(i);
    const QList<QList<int>> paragraphs = group_lines_into_paragraphs(column(texts), nearest_first);
    ASSERT_EQ(paragraphs.size(), 3);
    EXPECT_EQ(paragraphs[0].size(), 30);
    EXPECT_EQ(paragraphs[1].size(), 30);
    EXPECT_EQ(paragraphs[2].size(), 5);
    EXPECT_EQ(paragraphs[2].back(), 64);
}

TEST(ParagraphGrouping, ReadingOrderInsideAGroupAndLinksOnlyWhenMutual)
{
    // Given in reverse: the paragraph still reads top to bottom.
    Lines lines = column({"first line of the text", "second line of the text", "third line of it"});
    std::reverse(lines.begin(), lines.end());
    EXPECT_EQ(group_lines_into_paragraphs(lines, nearest_first), (QList<QList<int>>{{2, 1, 0}}));

    // The top line scores best with the bottom one, which returns the choice; the middle line's
    // choice of the bottom line is not returned, so it stands alone.
    const Lines three = column({"top line here", "middle line here", "bottom line here"});
    const auto scorer = [&](std::span<const float, PARAGRAPH_LINK_FEATURES> f) {
        return f[1] > 2 ? 3.0 : 1.0; // pitch: the farther pair scores higher
    };
    const QList<LinkCandidate> candidates = build_link_candidates(three);
    ASSERT_EQ(candidates.size(), 3); // 0-1, 0-2, 1-2
    EXPECT_EQ(group_lines_into_paragraphs(three, scorer), (QList<QList<int>>{{0, 2}, {1}}));
}

TEST(ParagraphFeatures, DescribeThePairAsTheScorerSeesIt)
{
    // Two lines of one column and a third beside the second in the same row.
    const Lines lines = {line("Plain first line.", 40, 40, 400), line("second line", 40, 70, 200),
                         line("Aside", 500, 70, 80)};
    const QList<LinkCandidate> candidates = build_link_candidates(lines);
    ASSERT_EQ(candidates.size(), 1); // the side-by-side line is nobody's candidate
    const LinkCandidate& c = candidates[0];
    EXPECT_EQ(c.upper, 0);
    EXPECT_EQ(c.lower, 1);
    const auto& f = c.features;
    EXPECT_FLOAT_EQ(f[0], 0.5f);   // gap: 10 px over a 20 px line
    EXPECT_FLOAT_EQ(f[1], 1.5f);   // pitch
    EXPECT_FLOAT_EQ(f[2], 1.0f);   // the only pitch is the page's
    EXPECT_FLOAT_EQ(f[4], 0.0f);   // same left edge
    EXPECT_FLOAT_EQ(f[5], -10.0f); // right edge 200 px in
    EXPECT_FLOAT_EQ(f[9], 0.5f);   // half as wide
    EXPECT_FLOAT_EQ(f[10], 1.0f);  // full overlap of the narrower
    EXPECT_EQ(f[18], 1.0f);        // upper ends a sentence
    EXPECT_EQ(f[21], 1.0f);        // lower starts in lower case
    EXPECT_EQ(f[27], 17.0f);       // length of the upper line
    EXPECT_EQ(f[38], 0.0f);        // nothing beside the upper line
    EXPECT_EQ(f[39], 1.0f);        // "Aside" beside the lower one
    EXPECT_EQ(f[34], 0.0f);        // nearest below
    EXPECT_EQ(f[35], 0.0f);        // nearest above
    EXPECT_EQ(std::string(PARAGRAPH_LINK_FEATURE_NAMES[40]), "grid");
}

TEST(ParagraphLinkModel, KeepsTheLinkSignOnATypicalPage)
{
    // The program carries its trained trees; a wrapped paragraph links, a distant one does not.
    EXPECT_TRUE(paragraph_link_model_is_trained());
    Lines lines = column({"A paragraph that wraps over", "several lines of ordinary text", "until it ends."});
    lines.push_back(line("Another paragraph starts well below", 40, 40 + 28 * 2 + 80, 600));
    const QList<QList<int>> paragraphs = group_lines_into_paragraphs(lines);
    EXPECT_EQ(paragraphs, (QList<QList<int>>{{0, 1, 2}, {3}}));

    std::array<float, PARAGRAPH_LINK_FEATURES> wrapped{};
    wrapped[0] = 0.4f;
    wrapped[2] = wrapped[11] = wrapped[12] = 1.0f;
    EXPECT_GT(paragraph_link_rule(wrapped), 0);
    wrapped[24] = 1; // the lower line is a list item
    EXPECT_LT(paragraph_link_rule(wrapped), 0);
}

} // namespace
} // namespace velqa::translation_ui
