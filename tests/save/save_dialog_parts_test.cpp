// The save dialog's parts on their own: the preview's fit, zoom, pan and divider, the path tag
// chips with their questions, and the painted icons.
#include "modal_answers.h"
#include "save/path_tag_bar.h"
#include "save/save_dialog_look.h"
#include "save/save_preview_view.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// The event is handled before sendEvent returns, so a test can read the new zoom at once. A delta
// of 120 is one notch of an ordinary wheel.
void wheel(QWidget* widget, QPointF at, int delta)
{
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

class SavePreviewViewTest : public ::testing::Test {
  protected:
    // The coordinates in the tests assume this size: (200, 150) is the middle of the view.
    void SetUp() override { view.resize(400, 300); }
    SavePreviewView view;
};

TEST_F(SavePreviewViewTest, FittingNeverMagnifiesAndZoomStaysInItsBounds)
{
    view.set_image(QImage(10, 10, QImage::Format_RGB32));
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
    view.set_image(QImage(100000, 10, QImage::Format_RGB32));
    // Fitting 100000 pixels into 400 would need a zoom of 0.004, so the lower bound of 0.02
    // applies and the image stays wider than the view.
    EXPECT_DOUBLE_EQ(view.zoom(), 0.02);
    view.set_image(QImage(40, 30, QImage::Format_RGB32));
    for (int i = 0; i < 40; ++i)
        wheel(&view, QPointF(200, 150), 120);
    // Forty notches are enough to run into the upper bound, where further ones change nothing.
    EXPECT_DOUBLE_EQ(view.zoom(), 32.0);
    EXPECT_FALSE(view.fit_mode());
    QTest::mouseDClick(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    EXPECT_TRUE(view.fit_mode());
    EXPECT_DOUBLE_EQ(view.zoom(), 1.0);
}

TEST_F(SavePreviewViewTest, WheelKeepsThePointUnderTheMouse)
{
    view.set_image(QImage(2000, 1500, QImage::Format_RGB32));
    const QPointF mouse(120, 90);
    // Converts the mouse position to image coordinates; zooming has to move the offset so that
    // this value stays the same.
    const QPointF before = (mouse - view.offset()) / view.zoom();
    wheel(&view, mouse, 120);
    const QPointF after = (mouse - view.offset()) / view.zoom();
    EXPECT_NEAR(before.x(), after.x(), 1e-6);
    EXPECT_NEAR(before.y(), after.y(), 1e-6);
}

TEST_F(SavePreviewViewTest, AnAxisThatFitsStaysCentredWhilePanning)
{
    view.set_image(QImage(3000, 20, QImage::Format_RGB32));
    wheel(&view, QPointF(200, 150), 120 * 8); // wide beyond the view, still short
    const double centred_y = view.offset().y();
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(260, 250));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(260, 250));
    // The drag goes 100 pixels down as well as 60 to the right, yet the short axis must not
    // follow.
    EXPECT_DOUBLE_EQ(view.offset().y(), centred_y);
    EXPECT_LE(view.offset().x(), 0.0);
    // The scaled image has to cover the full width: its left edge may not move right of 0, nor its
    // right edge left of the view's own edge.
    EXPECT_GE(view.offset().x(), view.width() - 3000 * view.zoom());
}

TEST_F(SavePreviewViewTest, DividerStaysOnTheImageAndPressesBesideItPan)
{
    view.set_image(QImage(200, 100, QImage::Format_RGB32));
    view.set_mode(SavePreviewView::Mode::Split);
    // The positions are taken from the view, so the test doesn't depend on how the image is placed
    // in it.
    const int top = int(view.offset().y());
    const QPoint divider(int(view.split_x()), top + 50);
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, divider);
    QTest::mouseMove(&view, QPoint(395, top + 50));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(395, top + 50));
    // x = 395 lies beyond the right edge of the 200-pixel image, so the ratio stops at 1.0 and the
    // divider rests on that edge.
    EXPECT_DOUBLE_EQ(view.split_ratio(), 1.0);
    EXPECT_LE(view.split_x(), view.width());
    // The press is at the divider's own x but 5 pixels above the image. Had it caught the divider,
    // the drag to x = 5 would have pulled the ratio down.
    QTest::mousePress(&view, Qt::LeftButton, Qt::NoModifier, QPoint(int(view.split_x()), top - 5));
    QTest::mouseMove(&view, QPoint(5, top - 5));
    QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(5, top - 5));
    EXPECT_DOUBLE_EQ(view.split_ratio(), 1.0) << "outside the image's height the press pans";
}

// The member order matters: the store needs the sandbox's folder and the manager needs the store.
// Members are destroyed in reverse, so each outlives what uses it.
class PathTagBarTest : public ::testing::Test {
  protected:
    void store_tags(const QStringList& entries) { store.setValue("app/save_dialog_path_tags", entries); }
    QStringList stored() const { return store.value("app/save_dialog_path_tags").toStringList(); }

    test::Sandbox sandbox;
    QSettings store{sandbox.path() + "/settings.ini", QSettings::IniFormat};
    ToolSettingsManager manager{&store, nullptr};
    test::ModalAnswers answers;
};

TEST_F(PathTagBarTest, ChipsChooseTheirFolderAndMarkTheCurrentOne)
{
    store_tags({"Work|/data/Shots", "a|b|/tmp/x"});
    PathTagBar bar(&manager, 330);
    ASSERT_EQ(bar.chips().size(), 2u);
    // The entry is split at its last bar, so a name may contain one: "a|b|/tmp/x" is the name
    // "a|b" with the path "/tmp/x".
    EXPECT_EQ(bar.chips()[1]->tag(), (PathTag{"a|b", "/tmp/x"}));
    QString chosen;
    QObject::connect(&bar, &PathTagBar::path_chosen, [&](const QString& path) { chosen = path; });
    QTest::mouseClick(bar.chips()[0], Qt::LeftButton);
    EXPECT_EQ(chosen, "/data/Shots");
    // The current folder is matched without regard to case or a trailing slash.
    bar.set_current_path("/DATA/shots/");
    EXPECT_TRUE(bar.chips()[0]->property("current").toBool());
    EXPECT_FALSE(bar.chips()[1]->property("current").toBool());
}

TEST_F(PathTagBarTest, AddingAskedNamesSettleClashes)
{
    store_tags({"Old|/data/shots", "Other|/srv/other"});
    PathTagBar bar(&manager, 330);
    bar.set_current_path("/data/Shots/");

    // The answers are queued before the click, because the click returns only after the prompt and
    // the box it opens have been closed.
    answers.name("New");
    answers.press("OK");
    QTest::mouseClick(bar.add_button(), Qt::LeftButton);
    // The tag for this folder exists already, so the new name replaces "Old" in the same place,
    // and the path keeps its stored spelling.
    EXPECT_EQ(stored(), QStringList({"New|/data/shots", "Other|/srv/other"})) << "renamed, no second tag";

    answers.name("New");
    answers.press("OK");
    QTest::mouseClick(bar.add_button(), Qt::LeftButton);
    EXPECT_EQ(answers.boxes().last(), "Notice: This path already has this name");

    bar.set_current_path("/var/pics");
    // "Other" belongs to another path, so a box says so and the prompt comes back, which takes the
    // third answer.
    answers.name("Other");
    answers.press("OK");
    answers.name("Pics");
    QTest::mouseClick(bar.add_button(), Qt::LeftButton);
    EXPECT_TRUE(answers.boxes().last().startsWith("Name Already Exists: This name is already used by another path"));
    EXPECT_EQ(stored(), QStringList({"New|/data/shots", "Other|/srv/other", "Pics|/var/pics"}));

    answers.name({}, false);
    QTest::mouseClick(bar.add_button(), Qt::LeftButton);
    EXPECT_TRUE(answers.all_answered());
    EXPECT_EQ(bar.tags().size(), 3u) << "a cancelled prompt changes nothing";
}

TEST_F(PathTagBarTest, RenamingAndDeletingTheLastTagBringBackTheDesktop)
{
    store_tags({"One|/a", "Two|/b"});
    PathTagBar bar(&manager, 330);
    answers.name("One");
    emit bar.chips()[0]->edit_requested();
    // The signal is emitted directly, so the test runs the event loop until the queued answer has
    // been used and doesn't rely on the prompt opening within the emit.
    ASSERT_TRUE(test::wait_until([&] { return answers.all_answered(); }, 5000));
    EXPECT_TRUE(answers.boxes().isEmpty()) << "its own name is taken without a question";

    for (int left : {1, 0}) {
        // The chips are asked for again in each round, so no pointer is kept across a deletion.
        emit bar.chips()[0]->delete_requested();
        ASSERT_TRUE(test::wait_until([&] { return stored().size() == left; }, 5000));
    }
    // The stored list is empty at this point while the bar still has one tag, so Desktop is a
    // fallback in the bar and is not written to the store.
    ASSERT_EQ(bar.tags().size(), 1u);
    EXPECT_EQ(bar.tags()[0].name, "Desktop");
    EXPECT_EQ(bar.tags()[0].path,
              QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)));
}

TEST_F(PathTagBarTest, RowsWrapWithTheHoverButtonsCounted)
{
    QStringList entries;
    for (int i = 0; i < 9; ++i)
        entries << QStringLiteral("Folder number %1|/f/%1").arg(i);
    // This name is made too long to share a row with others, so the wrapping has to cope with an
    // item of extra width.
    entries << QStringLiteral("%1|/long").arg(QString(60, QLatin1Char('w')));
    store_tags(entries);
    PathTagBar bar(&manager, 330);
    bar.show();
    for (PathTagChip* chip : bar.chips()) {
        // A chip's size hint includes its hover buttons only while they aren't hidden, so showing
        // them measures the widest state a row has to hold.
        chip->edit_button()->show();
        chip->delete_button()->show();
    }
    const int gap = dialog_px(8);
    const auto rows = bar.rows();
    EXPECT_GT(rows.size(), 2u);
    for (const auto& row : rows) {
        // A single widget may be wider than the bar, as wrapping can't make it narrower, so only
        // shared rows are measured.
        if (row.size() < 2)
            continue;
        // Starting at minus one gap cancels the extra one the loop adds: three widgets have two
        // gaps between them.
        int width = -gap;
        for (QWidget* widget : row)
            width += widget->sizeHint().width() + gap;
        EXPECT_LE(width, 330);
    }
    EXPECT_EQ(rows.back().back(), bar.add_button());
}

TEST(SaveDialogLook, PaintedIconsFollowTheDevicePixelRatio)
{
    const QPixmap lock = lock_icon(Qt::black, true).pixmap(QSize(16, 16), qApp->devicePixelRatio());
    // The pixmap's width is in device pixels: a 16-pixel icon is 32 wide at a ratio of 2. A width
    // of 16 there would be drawn enlarged and blurred.
    EXPECT_EQ(lock.width(), qRound(16 * qApp->devicePixelRatio()));
    const QImage closed = lock_icon(Qt::black, true).pixmap(16).toImage();
    const QImage open = lock_icon(Qt::black, false).pixmap(16).toImage();
    EXPECT_NE(closed, open);
}

} // namespace
} // namespace velqa
