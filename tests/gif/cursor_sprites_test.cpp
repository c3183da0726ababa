// The export's cursor sprites: their sizes at two scales, where the marks are opaque, and the
// click phases planned from the samples.
#include "gif/cursor_sprites.h"

#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Alpha of a sprite pixel.
int alpha_at(const gifrecorder::CursorSprite& sprite, int x, int y)
{
    return static_cast<unsigned char>(sprite.pixels[qsizetype(y * sprite.width + x) * 4 + 3]);
}

TEST(CursorSprites, SizesFollowTheScaleWithTheirFloors)
{
    struct Case {
        double scale;
        int cursor, radius, base, step, canvas, height, width, gap;
        double pen;
    };
    const Case cases[] = {{1.0, 24, 6, 10, 9, 80, 9, 15, 5, 2.5}, {0.25, 8, 2, 4, 3, 36, 4, 6, 2, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        const SpriteSizes s = sprite_sizes(c.scale);
        EXPECT_EQ(s.cursor, c.cursor);
        EXPECT_EQ(s.dot_radius, c.radius);
        EXPECT_EQ(s.ray_base, c.base);
        EXPECT_EQ(s.ray_step, c.step);
        EXPECT_EQ(s.click_canvas, c.canvas);
        EXPECT_EQ(s.chevron_height, c.height);
        EXPECT_EQ(s.chevron_width, c.width);
        EXPECT_EQ(s.chevron_gap, c.gap);
        EXPECT_DOUBLE_EQ(s.pen_width, c.pen);
    }
}

TEST(CursorSprites, RenderTheCursorRaysAndChevronsWhereTheyBelong)
{
    ASSERT_TRUE(cursor_icon_renderer().isValid());
    const auto sprites = rasterize_cursor_sprites(1.0, QColor(0, 120, 215));
    const auto& cursor = sprites.images[0];
    ASSERT_EQ(cursor.width, 24);
    ASSERT_EQ(cursor.pixels.size(), 24 * 24 * 4);
    EXPECT_GT(alpha_at(cursor, 4, 10), 200); // the arrow's body, top left
    EXPECT_EQ(alpha_at(cursor, 22, 2), 0);

    // Phase 3 of the left click: a ray reaches 28 px up (270 degrees) from the centre (40, 40);
    // phase 1 stops at 10 px. The centre dot is there in every phase.
    EXPECT_GT(alpha_at(sprites.images[3], 40, 40 - 26), 0);
    EXPECT_EQ(alpha_at(sprites.images[1], 40, 40 - 16), 0);
    EXPECT_GT(alpha_at(sprites.images[1], 40, 40), 0);
    // The right click fans down and to the right: nothing straight up.
    EXPECT_EQ(alpha_at(sprites.images[6], 40, 40 - 26), 0);

    const auto& up = sprites.images[7];
    const auto& down = sprites.images[8];
    ASSERT_EQ(up.width, 19);
    ASSERT_EQ(up.height, 41);
    // Up: the bottom chevron is the most opaque; down: the top one.
    const int x = up.width / 2;
    EXPECT_GT(alpha_at(up, x, 20 + 14 - 3), alpha_at(up, x, 20 - 14 - 3));
    EXPECT_GT(alpha_at(down, x, 20 - 14 + 3), alpha_at(down, x, 20 + 14 + 3));
}

TEST(ClickMarks, APressShowsPhaseOneWhileHeldAndTwoMorePhasesAfter)
{
    auto frames = [](std::initializer_list<int> buttons, bool inside = true) {
        std::vector<FrameCursor> cursors;
        for (const int b : buttons)
            cursors.push_back({{5, 5, b, inside, 0}, true});
        return cursors;
    };
    struct Case {
        const char* name;
        std::vector<FrameCursor> cursors;
        std::vector<std::pair<int, int>> marks;
    };
    const Case cases[] = {
        {"left held", frames({1, 1, 0, 0, 0, 0}), {{1, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}, {0, 0}}},
        {"right after left", frames({1, 0, 2, 0}), {{1, 1}, {2, 1}, {1, 2}, {2, 2}}},
        {"kind fixed at the press", frames({1, 2, 0}), {{1, 1}, {1, 1}, {2, 1}}},
        {"outside the area", frames({1, 1, 0}, false), {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto marks = plan_click_marks(c.cursors);
        ASSERT_EQ(marks.size(), c.marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].click_phase, c.marks[i].first) << "frame " << i;
            EXPECT_EQ(marks[i].click_button, c.marks[i].second) << "frame " << i;
        }
    }
}

} // namespace
} // namespace velqa
