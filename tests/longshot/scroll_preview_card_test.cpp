#include "longshot/preview_panel.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_preview_card.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace velqa {
namespace {

class IdleFrame : public ScrollFrame {
  public:
    void handle_action(const QString&) override {}
    void stop_and_capture() override {}
    void follow_rect(const QRect&) override {}
    void finish(const ScrollResult&) override {}
};

// The card alone over a context: its hint badge's timing, without a session around it.
struct CardFixture {
    QWidget window;
    IdleFrame frame;
    ScrollContext context{window, nullptr, frame, QRect(100, 100, 240, 200)};
    ScrollPreviewCard card_part{context};
    ScrollPreviewCard* card = &card_part;

    CardFixture() { card->open(); }

    QLabel* badge() const { return card->panel()->badge(); }
    bool shows(const QString& text) const { return !badge()->isHidden() && badge()->text() == text; }
};

// A frame that could not be joined shows its hint only after a wait, unless one already shows;
// a joined frame takes it away, except the failed save's, which stays until a newer frame joins.
TEST(ScrollPreviewCard, HintsWaitForTheNextFramesAndAFailedSavesStaysPastItsFrame)
{
    CardFixture f;
    f.card->hint_soon(QStringLiteral("join"));
    EXPECT_TRUE(f.badge()->isHidden()) << "the next frames may still join";
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.shows(QStringLiteral("join")); }, 5000));
    f.card->hint_soon(QStringLiteral("again"));
    EXPECT_TRUE(f.shows(QStringLiteral("again"))) << "a shown hint is replaced at once";
    f.card->stitched(2);
    EXPECT_TRUE(f.badge()->isHidden());

    f.card->keep_hint_until(3);
    f.card->show_hint(QStringLiteral("Save Failed"));
    f.card->stitched(3);
    EXPECT_TRUE(f.shows(QStringLiteral("Save Failed"))) << "the frame of the failure itself keeps it";
    f.card->stitched(4);
    EXPECT_TRUE(f.badge()->isHidden());

    // A failed step of automatic scrolling shows the waiting hint at once.
    f.card->hint_soon(QStringLiteral("step"));
    f.card->show_pending_hint();
    EXPECT_TRUE(f.shows(QStringLiteral("step")));
    f.card->close();
    EXPECT_EQ(f.card->panel(), nullptr);
}

} // namespace
} // namespace velqa
