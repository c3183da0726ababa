// The group icon picker: one grapheme in the field, the preview, the category grid filled in
// batches with its final height from the start, and (with VELQA_PICTURE_DIR) its pictures.
#include "clipboard/emoji/emoji_catalogue.h"
#include "clipboard/manage/group_icon_picker.h"
#include "gallery_page.h"
#include "memory_kit_settings.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace velqa;
using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

const QString kThumbsUp = QStringLiteral("👍");
// Four people joined by three zero-width joiners: seven code points and eleven UTF-16 units that
// form a single grapheme. A cut by unit or by code point would tear it apart.
const QString kFamily = QStringLiteral("👨‍👩‍👧‍👦");

TEST(FirstGrapheme, TakesOneWholeCluster)
{
    struct Case {
        QString text;
        QString first;
    };
    // Beyond plain letters, the rows hold clusters of several code points: a thumb with its skin
    // tone, a flag made of two regional indicators, and an e with a combining accent. Two flags in
    // a row must split after the second indicator, not after the fourth.
    const Case cases[] = {
        {"", ""},
        {kThumbsUp + kThumbsUp, kThumbsUp},
        {kFamily + "x", kFamily},
        {QStringLiteral("👍🏽!"), QStringLiteral("👍🏽")},
        {QStringLiteral("🇯🇵🇰🇷"), QStringLiteral("🇯🇵")},
        {QStringLiteral("e\u0301t"), QStringLiteral("e\u0301")},
        {"ab", "a"},
        {"a", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(first_grapheme(c.text), c.first);
    }
}

class IconPicker : public ::testing::Test {
  protected:
    void SetUp() override
    {
        UIThemeManager::instance()->init(&settings, qApp);
        host.resize(520, 360);
        auto* column = new QVBoxLayout(&host);
        preview = new IconPreview(QStringLiteral("📁"), &host);
        column->addWidget(preview);
        picker = new GroupIconPicker(QStringLiteral("⭐"), preview, &host);
        column->addWidget(picker, 1);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    }
    void TearDown() override
    {
        // The theme and the dialog scale belong to the whole process, so a value left here would
        // reach the tests that follow.
        UIThemeManager::instance()->set_mode("light", false);
        DialogScaleManager::instance()->set_percent(100);
    }

    // Looked up on every call, because a change of category puts another widget into the scroll
    // area.
    QWidget* grid() const { return picker->grid_area()->widget(); }
    int cells() const { return int(grid()->findChildren<QPushButton*>().size()); }
    // The category with the most emoji, to watch the batches.
    int largest_category() const
    {
        // The strict comparison keeps the earlier category when two are equally large.
        const EmojiGroups groups = load_emoji_groups();
        int best = 0;
        for (int i = 0; i < groups.order.size(); ++i)
            if (groups.groups.value(groups.order[i]).size() > groups.groups.value(groups.order[best]).size())
                best = i;
        return best;
    }

    test::MemoryKitSettings settings;
    QWidget host;
    IconPreview* preview = nullptr;
    GroupIconPicker* picker = nullptr;
};

TEST_F(IconPicker, TheFieldKeepsOneGraphemeAndThePreviewFollows)
{
    EXPECT_EQ(picker->icon_field()->text(), QStringLiteral("⭐"));
    // The text is cut while setText is still running, so the field and the preview can be checked
    // without the event loop.
    picker->icon_field()->setText(kThumbsUp + kThumbsUp);
    EXPECT_EQ(picker->icon_field()->text(), kThumbsUp);
    EXPECT_EQ(preview->text(), kThumbsUp);
    picker->icon_field()->setText(kFamily);
    EXPECT_EQ(picker->icon_field()->text(), kFamily);
    EXPECT_EQ(preview->text(), kFamily);
    // An empty field stays empty; only the preview falls back to the folder it was built with.
    picker->icon_field()->clear();
    EXPECT_EQ(preview->text(), QStringLiteral("📁"));
    EXPECT_TRUE(picker->icon_field()->text().isEmpty());
}

TEST_F(IconPicker, ChoosingACellFillsFieldAndPreview)
{
    ASSERT_FALSE(picker->category_buttons().isEmpty());
    EXPECT_TRUE(picker->category_buttons().first()->isChecked());
    // Cells arrive through the event loop, so there may be none to click right after the window
    // shows.
    ASSERT_TRUE(wait_until([&] { return cells() > 0; }));
    QPushButton* cell = grid()->findChildren<QPushButton*>().first();
    const QString emoji = cell->text();
    QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_EQ(picker->icon_field()->text(), emoji);
    EXPECT_EQ(preview->text(), emoji);
}

TEST_F(IconPicker, LargeCategoriesFillInBatchesWithTheirFinalScrollRangeFirst)
{
    const int index = largest_category();
    const EmojiGroups groups = load_emoji_groups();
    const int total = int(groups.groups.value(groups.order[index]).size());
    // Guards the test itself: a small category could be complete after one batch, and the check
    // for a partly filled grid would mean nothing.
    ASSERT_GT(total, 100);
    picker->category_buttons()[index]->click();
    EXPECT_EQ(picker->selected_category(), index);
    for (int i = 0; i < picker->category_buttons().size(); ++i)
        EXPECT_EQ(picker->category_buttons()[i]->isChecked(), i == index);

    ASSERT_TRUE(wait_until([&] { return cells() > 0; }));
    EXPECT_LT(cells(), total) << "the first batch is small";
    // Taken while cells are still missing. It has to equal the height of the full grid, or the
    // scroll bar would jump as the batches come in.
    const int height_early = grid()->layout()->heightForWidth(grid()->width());
    ASSERT_TRUE(wait_until([&] { return cells() == total; }, 20000));
    EXPECT_EQ(grid()->layout()->heightForWidth(grid()->width()), height_early);
    // A scroll bar's maximum is the content height less the visible height: a grid 2000 high in a
    // viewport of 300 scrolls to 1700.
    EXPECT_EQ(picker->grid_area()->verticalScrollBar()->maximum() + picker->grid_area()->viewport()->height(),
              grid()->height());
}

TEST_F(IconPicker, SwitchingCategoryEndsTheOldGridsFilling)
{
    picker->category_buttons()[largest_category()]->click();
    // The QPointer turns null when the old grid is destroyed, which shows that its filling has no
    // widget left to add to.
    QPointer<QWidget> old = grid();
    ASSERT_TRUE(wait_until([&] { return cells() > 0; }));
    picker->category_buttons().first()->click();
    EXPECT_TRUE(wait_until([&] { return old.isNull(); }));
    EXPECT_NE(grid(), old.data());
}

TEST_F(IconPicker, TheGridReflowsWithTheWidthNeverBelowOneColumn)
{
    // With fewer cells than fit in one row, the count below would follow the filling instead of
    // the width.
    ASSERT_TRUE(wait_until([&] { return cells() >= 12; }));
    // Counts the cells that share the first cell's y, which is the length of the top row.
    const auto columns = [&] {
        const QList<QPushButton*> all = grid()->findChildren<QPushButton*>();
        const int top = all.first()->y();
        return int(std::count_if(all.begin(), all.end(), [&](const QPushButton* b) { return b->y() == top; }));
    };
    const int wide = columns();
    host.resize(300, 360);
    ASSERT_TRUE(wait_until([&] { return columns() < wide; }));
    QLayout* layout = grid()->layout();
    // The layout is given its width directly, since the window could not be made this narrow. Even
    // 10 pixels must keep one column, and the longer column needs more height.
    layout->setGeometry(QRect(0, 0, 10, 400));
    EXPECT_EQ(columns(), 1);
    EXPECT_GT(layout->heightForWidth(10), layout->heightForWidth(300));
}

TEST_F(IconPicker, ADeletedPreviewStopsTheUpdates)
{
    // Deleting a child also takes it out of its parent, so host does not delete it a second time.
    delete preview;
    picker->icon_field()->setText(kThumbsUp + kThumbsUp);
    EXPECT_EQ(picker->icon_field()->text(), kThumbsUp + kThumbsUp) << "nothing touched once the form's preview is gone";
    // A chosen emoji is dropped too: the field still holds both thumbs, uncut.
    picker->on_emoji_chosen(kFamily);
    EXPECT_EQ(picker->icon_field()->text(), kThumbsUp + kThumbsUp);
}

TEST(IconPickerPictures, LightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, qApp);
    QList<test::GalleryShot> shots;
    // Four shots in this order: light and dark at 100 %, then light and dark at 150 %. Scale and
    // theme are set before the widgets are built.
    for (const int percent : {100, 150}) {
        DialogScaleManager::instance()->set_percent(percent);
        for (const char* mode : {"light", "dark"}) {
            UIThemeManager::instance()->set_mode(mode, false);
            QWidget host;
            host.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&host);
            auto* row = new QHBoxLayout;
            auto* preview = new IconPreview(QStringLiteral("🚀"), &host);
            row->addWidget(preview);
            auto* name = new LineEdit(&host);
            name->setText(QStringLiteral("Work"));
            row->addWidget(name, 1);
            column->addLayout(row);
            auto* picker = new GroupIconPicker(QStringLiteral("🚀"), preview, &host);
            column->addWidget(picker, 1);
            host.resize(dialog_px(560), dialog_px(330));
            host.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
            ASSERT_TRUE(wait_until([&] {
                const QWidget* grid = picker->grid_area()->widget();
                return grid->findChildren<QPushButton*>().size() >= 60;
            }));
            // The last % has no digit after it, so arg leaves it alone and the caption reads
            // "light, 100 %".
            shots.push_back({QStringLiteral("%1, %2 %").arg(mode).arg(percent), host.grab().toImage()});
        }
    }
    UIThemeManager::instance()->set_mode("light", false);
    DialogScaleManager::instance()->set_percent(100);
    const QImage page = test::compose_gallery_page("Group icon picker", shots);
    ASSERT_TRUE(page.save(QDir(QString::fromLocal8Bit(folder)).filePath("group_icon_picker.png")));
}

} // namespace
