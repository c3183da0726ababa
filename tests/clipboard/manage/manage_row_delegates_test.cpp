// The manage dialog's row painters: thumbnails decoded once and refused when malformed, where a
// wide or tall thumbnail lands, the selected row's accent bar, the last row without separator,
// and group rows dimmed only while a dragged row cannot be dropped on them.
#include "clipboard/clipboard_item.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/manage_group_list_model.h"
#include "clipboard/manage/manage_row_delegates.h"
#include "clipboard/manage/reorder_list_view.h"
#include "tests/support/sign_pixels.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QStandardItemModel>

using namespace velqa::clipboard;

namespace {

QString delegate_png_data_url(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// Paints one row of model at row into an image of the row's size on white.
QImage paint_row(const QStyledItemDelegate& delegate, QAbstractItemModel& model, int row, QStyle::State state)
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, velqa::dialog_px(36));
    option.state = state;
    option.font = QFont();
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(row, 0));
    return image;
}

bool has_color(const QImage& image, const QRect& area, const QColor& color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

int darkest(const QImage& image)
{
    int value = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            value = std::min(value, qGray(image.pixel(x, y)));
    return value;
}

TEST(ManageThumbnails, DataUrlsDecodeAndMalformedOnesGiveNothing)
{
    EXPECT_TRUE(cached_thumbnail(delegate_png_data_url({8, 4})));
    struct Case {
        const char* why;
        QString source;
    };
    const Case cases[] = {
        {"no comma", QStringLiteral("data:image/png;base64")},
        {"not an image",
         QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("hello").toBase64())},
        {"not a data URL", QStringLiteral("file:///tmp/a.png")},
        {"empty", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(cached_thumbnail(c.source));
        EXPECT_FALSE(cached_thumbnail(c.source)) << "asking again gives the same";
    }
}

TEST(ManageThumbnails, WideAndTallPicturesAreFittedIntoTheSquare)
{
    const QRect row(0, 10, 300, 40);
    const int s = row.height() - velqa::dialog_px(8);
    struct Case {
        QSize picture;
        QSize drawn;
    };
    const Case cases[] = {{{400, 100}, {s, s / 4}}, {{100, 400}, {s / 4, s}}, {{50, 50}, {s, s}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const QRect rect = content_thumbnail_rect(row, c.picture, 14);
        EXPECT_EQ(rect.size(), c.drawn);
        EXPECT_EQ(rect.left(), 14);
        EXPECT_EQ(rect.top(), row.top() + velqa::dialog_px(8) / 2 + (s - c.drawn.height()) / 2) << "centred";
    }
}

TEST(ManageRows, OnlyTheSelectedRowHasTheAccentBarAndTheLastRowNoSeparator)
{
    QStandardItemModel model;
    for (const char* title : {"first", "last"}) {
        auto* item = new QStandardItem(QString::fromLatin1(title));
        item->setData(QStringLiteral("07:41"), kContentTimeRole);
        model.appendRow(item);
    }
    ContentRowDelegate delegate;
    const QRect bar_area(0, 0, velqa::dialog_px(3), velqa::dialog_px(36));
    const QColor accent(velqa::kit_accent);
    EXPECT_TRUE(has_color(paint_row(delegate, model, 0, QStyle::State_Selected), bar_area, accent));
    EXPECT_FALSE(has_color(paint_row(delegate, model, 0, QStyle::State_MouseOver), bar_area, accent));

    const QRect separator(velqa::dialog_px(20), velqa::dialog_px(36) - 1, 100, 1);
    const QImage first = paint_row(delegate, model, 0, QStyle::State_None);
    const QImage last = paint_row(delegate, model, 1, QStyle::State_None);
    EXPECT_LT(darkest(first.copy(separator)), 255);
    EXPECT_EQ(darkest(last.copy(separator)), 255);
}

// A title's control characters are drawn as their signs: not blank, not the missing glyph's box.
TEST(ManageRows, ControlCharactersInATitleAreDrawnVisibly)
{
    ContentRowDelegate delegate;
    velqa::test::expect_drawn_visibly([&](const QString& title) {
        QStandardItemModel model;
        model.appendRow(new QStandardItem(title));
        return paint_row(delegate, model, 0, QStyle::State_None);
    });
}

TEST(ManageRows, GroupRowsAreDimmedOnlyWhileTheyRefuseTheDraggedRow)
{
    auto* group_rows = new ManageGroupListModel;
    auto* content_rows = new ManageGroupListModel;
    ReorderListView groups(group_rows);
    ReorderListView contents(content_rows);
    const auto no_marker = [](qint64) { return QString(); };
    const auto row = [](qint64 id, const QString& name) {
        ClipboardGroup group;
        group.id = id;
        group.name = name;
        group.icon = QStringLiteral("📁");
        return group;
    };
    group_rows->set_groups({row(1, QStringLiteral("Group 1")), row(2, QStringLiteral("Group 2"))}, no_marker);
    content_rows->set_groups({row(7, QStringLiteral("item"))}, no_marker);
    contents.set_current_row(0);
    groups.set_external_source(&contents, [](qint64, qint64 target) { return target == 2; });
    auto* delegate = new GroupRowDelegate(&groups);
    groups.setItemDelegate(delegate);

    const int plain = darkest(paint_row(*delegate, *groups.model(), 0, QStyle::State_None));
    groups.set_drop_hint(true, QStringLiteral("hint"));
    EXPECT_GT(darkest(paint_row(*delegate, *groups.model(), 0, QStyle::State_None)), plain + 60) << "refusing";
    EXPECT_EQ(darkest(paint_row(*delegate, *groups.model(), 1, QStyle::State_None)), plain) << "accepting";
    groups.set_drop_hint(false, {});
    EXPECT_EQ(darkest(paint_row(*delegate, *groups.model(), 0, QStyle::State_None)), plain);
}

TEST(ManageRows, AGroupBadgeTakesWidthFromTheName)
{
    QStandardItemModel model;
    const QString name = QStringLiteral("A rather long group name that needs eliding somewhere");
    for (const QString& marker : {QString(), QStringLiteral("Launch")}) {
        auto* item = new QStandardItem(name);
        item->setData(marker, kGroupMarkerRole);
        model.appendRow(item);
    }
    GroupRowDelegate delegate;
    const QImage plain = paint_row(delegate, model, 0, QStyle::State_None);
    const QImage badged = paint_row(delegate, model, 1, QStyle::State_None);
    const QColor badge_fill(QStringLiteral("#E3EAF0"));
    EXPECT_FALSE(has_color(plain, plain.rect(), badge_fill));
    EXPECT_TRUE(has_color(badged, badged.rect(), badge_fill));
}

} // namespace
