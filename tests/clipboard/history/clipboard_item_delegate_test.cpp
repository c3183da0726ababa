// The history rows: the icon table, the colour texts, the thumbnail cache, each row's layout,
// lines and height, and the painted card, plus a picture of every row kind in every theme.
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/item_display.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/theme/clipboard_theme.h"
#include "tests/clipboard/history/coloured_pixels.h"
#include "tests/support/gallery_page.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QBuffer>
#include <QDir>
#include <QGlyphRun>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace velqa::clipboard;

namespace clipboard_item_delegate_test {

Theme delegate_theme_named(const char* id)
{
    return find_theme(QLatin1String(id)).value_or(Theme{});
}

ClipboardItem delegate_text_item(qint64 id, const QString& content, const QString& sub_kind = {})
{
    ClipboardItem item;
    item.id = id;
    item.content = content;
    item.content_type = ContentKind::Text;
    item.sub_kind = sub_kind;
    return item;
}

QString png_data_url(const QSize& size, QColor color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

ClipboardItem image_item(qint64 id, const QString& thumbnail)
{
    ClipboardItem item;
    item.id = id;
    item.content = QStringLiteral("[Image 640x480]");
    item.content_type = ContentKind::Image;
    item.thumbnail = thumbnail;
    return item;
}

class DelegateTest : public ::testing::Test {
  protected:
    void SetUp() override { velqa::UIScaleManager::instance()->set_percent(100); }
    void TearDown() override { velqa::UIScaleManager::instance()->set_percent(100); }

    // A list whose rows carry the items as the window fills them.
    void fill(const QList<ClipboardItem>& items)
    {
        list.clear();
        for (const ClipboardItem& item : items) {
            auto* row = new QListWidgetItem(&list);
            row->setData(Qt::UserRole, item.id);
            row->setData(Qt::UserRole + 1, QVariant::fromValue(item));
        }
    }

    QModelIndex index(int row) const { return list.model()->index(row, 0); }

    int height_of(ClipboardItemDelegate& delegate, const ClipboardItem& item)
    {
        fill({item});
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 400, 0);
        return delegate.sizeHint(option, index(0)).height();
    }

    QListWidget list;
};

TEST(ItemRowAssets, TypeIconTableFallsBackPerContentType)
{
    const struct {
        const char* type;
        const char* kind;
        const char* icon;
    } cases[] = {
        {"text", "", "clipboard_text.svg"},
        {"text", "url", "clipboard_link.svg"},
        {"text", "path", "clipboard_folder.svg"},
        {"text", "color", "clipboard_text.svg"},
        {"image", "png", "clipboard_image.svg"},
        {"file", "pdf", "clipboard_file_pdf.svg"},
        {"file", "folder", "clipboard_folder.svg"},
        {"file", "video", "clipboard_file_video.svg"},
        {"file", "no-such-kind", "clipboard_file.svg"},
        {"emoji", "", "clipboard_text.svg"},
        {"File", "pdf", "clipboard_text.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.kind);
        EXPECT_EQ(item_type_icon(content_kind_from_name(QString::fromLatin1(c.type)), QLatin1String(c.kind)),
                  QLatin1String(c.icon));
    }
}

TEST(ItemRowAssets, EveryTableIconIsShipped)
{
    for (const char* type : {"text", "image", "file"})
        for (const char* kind : {"", "url", "path", "folder", "image", "spreadsheet", "document", "presentation", "pdf",
                                 "markdown", "text", "archive", "audio", "video"}) {
            const QString icon = item_type_icon(content_kind_from_name(QString::fromLatin1(type)), QLatin1String(kind));
            SCOPED_TRACE(icon.toStdString());
            EXPECT_FALSE(velqa::load_svg_icon(velqa::svg_path(icon), 24).isNull());
        }
    EXPECT_FALSE(velqa::svg_icon(QStringLiteral("add.svg"), 24).isNull());
}

TEST(ItemRowAssets, ColourTextsReadAsColours)
{
    EXPECT_EQ(color_from_hex(QStringLiteral("#6F8FAB"), 60), QColor(0x6F, 0x8F, 0xAB, 60));
    EXPECT_EQ(color_from_hex(QStringLiteral("##abc"), 255), QColor(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(color_from_hex(QStringLiteral("#12zz"), 9), QColor(0x12, 0, 0, 9));
    EXPECT_EQ(color_from_rgba(QStringLiteral(" rgba(111, 143, 171, 0.45) ")), QColor(111, 143, 171, 114));
    EXPECT_EQ(color_from_rgba(QStringLiteral("rgba(1, 2, 3)")), QColor(0, 0, 0, 40));
    EXPECT_EQ(color_from_rgba(QStringLiteral("rgba(1, x, 3, 1)")), QColor(0, 0, 0, 40));
}

TEST(ItemRowAssets, TextHelpers)
{
    EXPECT_EQ(image_size_mode(QStringLiteral("medium")), 2);
    EXPECT_EQ(image_size_mode(QStringLiteral("large")), 3);
    EXPECT_EQ(image_size_mode(QStringLiteral("Large")), 1);
    EXPECT_EQ(split_characters(QStringLiteral("a\U0001F600b")),
              (QStringList{QStringLiteral("a"), QStringLiteral("\U0001F600"), QStringLiteral("b")}));
    EXPECT_EQ(source_app_display_name(QStringLiteral("Code.EXE")), QStringLiteral("Code"));
    EXPECT_EQ(source_app_display_name(QStringLiteral("exe")), QStringLiteral("exe"));
    EXPECT_EQ(source_app_display_name(QStringLiteral("notes.exe.bak")), QStringLiteral("notes.exe.bak"));
}

// A row measures only a prefix of a long title; wherever the row's width falls, and whatever the
// characters' widths, the line must come out as eliding the whole title would make it.
TEST(ItemRowAssets, ALineElidedFromAPrefixMatchesTheWholeTextElided)
{
    QFont font;
    font.setPixelSize(15);
    const QFontMetrics metrics(font);
    const QStringList texts{
        QStringLiteral("Meeting moved to Thursday 10:00, room 4.12, bring the slides and the budget for next year"),
        QString(120, QLatin1Char('i')),
        QString(120, QLatin1Char('W')),
        QString(60, QChar(0x4F1A)) + QStringLiteral(" tail"),
        QStringLiteral("\U0001F600").repeated(50),
        QStringLiteral("e\u0301").repeated(70),
        QStringLiteral("short"),
    };
    for (const QString& text : texts) {
        for (const int width : {1, 20, 57, 120, 333, 800}) {
            EXPECT_EQ(elided_line(metrics, text, width), metrics.elidedText(text, Qt::ElideRight, width))
                << text.left(12).toStdString() << " at " << width;
        }
    }
}

TEST(ItemRowAssets, ThumbnailsDecodeOnceAndBadOnesStayEmpty)
{
    clear_thumbnail_cache();
    const QString good = png_data_url(QSize(8, 4), Qt::red);
    const auto pixmap = thumbnail_pixmap(good);
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(pixmap->size(), QSize(8, 4));
    EXPECT_FALSE(thumbnail_pixmap(QStringLiteral("Data:image/png;base64,AAAA")));
    EXPECT_FALSE(thumbnail_pixmap(QStringLiteral("data:image/png;base64")));
    const auto garbage = thumbnail_pixmap(QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl"));
    ASSERT_TRUE(garbage);
    EXPECT_TRUE(garbage->isNull());
}

TEST_F(DelegateTest, RowHeightsFollowLinesAndImageSize)
{
    ClipboardItemDelegate one(&list, delegate_theme_named("light"), 17, true, true, QStringLiteral("medium"), 1);
    EXPECT_EQ(height_of(one, delegate_text_item(1, QStringLiteral("one line"))), 39);
    EXPECT_EQ(height_of(one, image_item(2, png_data_url(QSize(40, 30), Qt::blue))), 62);
    EXPECT_EQ(height_of(one, image_item(3, QString())), 39);

    ClipboardItemDelegate three(&list, delegate_theme_named("light"), 17, true, true, QStringLiteral("large"), 3);
    EXPECT_EQ(height_of(three, delegate_text_item(4, QStringLiteral("first\nsecond"))), 70);
    EXPECT_EQ(height_of(three, delegate_text_item(5, QStringLiteral("1\n2\n3\n4\n5"))), 24 + 3 * 23);
    EXPECT_EQ(height_of(three, image_item(6, png_data_url(QSize(40, 30), Qt::blue))), 24 + 3 * 23);

    ClipboardItemDelegate small(&list, delegate_theme_named("light"), 9, true, true, QString(), 1);
    ClipboardItemDelegate fifteen(&list, delegate_theme_named("light"), 15, true, true, QString(), 1);
    EXPECT_EQ(height_of(small, delegate_text_item(7, QStringLiteral("x"))),
              height_of(fifteen, delegate_text_item(7, QStringLiteral("x"))));

    // A row without an item record keeps one line's height; an empty rectangle gives width 300.
    list.clear();
    new QListWidgetItem(QStringLiteral("bare"), &list);
    const QSize bare = one.sizeHint(QStyleOptionViewItem(), index(0));
    EXPECT_EQ(bare, QSize(300, 39));
}

TEST_F(DelegateTest, LabelsGiveWayToCirclesOnceAnItemIsMarked)
{
    ClipboardItemDelegate delegate(&list, delegate_theme_named("light"), 17, false, true, QString(), 1);
    const ClipboardItem item = delegate_text_item(1, QStringLiteral("plain"));
    for (int row : {0, 8, 9, 34}) {
        const auto layout = delegate.compute_layout(item, row, 400, 39);
        EXPECT_EQ(layout.label_text, delegate.labels()[row]);
        EXPECT_GT(layout.text_x, layout.label_x + layout.label_width);
    }
    EXPECT_EQ(delegate.compute_layout(item, 0, 400, 39).label_text, QStringLiteral("1"));
    EXPECT_EQ(delegate.compute_layout(item, 34, 400, 39).label_text, QStringLiteral("z"));
    const auto unlabelled = delegate.compute_layout(item, 35, 400, 39);
    EXPECT_TRUE(unlabelled.label_text.isEmpty());
    EXPECT_EQ(unlabelled.text_x, delegate.compute_layout(item, 0, 400, 39).label_x);

    delegate.set_marked_ids({42});
    for (int row : {0, 35}) {
        const auto layout = delegate.compute_layout(item, row, 400, 39);
        EXPECT_TRUE(layout.label_text.isEmpty());
        EXPECT_EQ(layout.mark_x, 16);
        EXPECT_EQ(layout.text_x, 16 + 8 + 14);
    }
}

TEST_F(DelegateTest, IconColumnTimeAndPinShapeTheFirstLine)
{
    ClipboardItemDelegate delegate(&list, delegate_theme_named("light"), 17, true, false, QString(), 1);
    ClipboardItem plain = delegate_text_item(1, QStringLiteral("plain"));
    ClipboardItem link = delegate_text_item(2, QStringLiteral("https://example.org"), QStringLiteral("url"));
    ClipboardItem colour = delegate_text_item(3, QStringLiteral("#FF0000"), QStringLiteral("color"));
    colour.color = QColor(Qt::red);
    ClipboardItem other;
    set_stored_content_type(other, QStringLiteral("emoji"));
    EXPECT_EQ(delegate.compute_layout(plain, 0, 400, 39).icon_width, 0);
    EXPECT_EQ(delegate.compute_layout(other, 0, 400, 39).icon_width, 0);
    EXPECT_EQ(delegate.compute_layout(link, 0, 400, 39).icon_width, 16);
    EXPECT_EQ(delegate.compute_layout(colour, 0, 400, 39).icon_width, 16);
    const auto thumb = delegate.compute_layout(image_item(4, png_data_url(QSize(4, 4), Qt::red)), 0, 400, 62);
    EXPECT_EQ(thumb.icon_width, 83); // (62 - 6 - 4) × 1.6 = 83.2

    const auto bare = delegate.compute_layout(plain, 0, 400, 39);
    EXPECT_TRUE(bare.time_text.isEmpty());
    EXPECT_EQ(bare.first_line_width, bare.other_line_width);

    plain.created_at = QDateTime::currentDateTime();
    const auto timed = delegate.compute_layout(plain, 0, 400, 39);
    EXPECT_EQ(timed.time_text, plain.created_at.toString(QStringLiteral("HH:mm")));
    EXPECT_EQ(timed.time_x + timed.time_width, 400 - 6 - 8);
    EXPECT_EQ(timed.first_line_width, timed.time_x - 10 - timed.text_x);

    plain.is_pinned = true;
    const auto pinned = delegate.compute_layout(plain, 0, 400, 39);
    EXPECT_EQ(pinned.pin_x, timed.time_x - 10 - pinned.pin_size);
    EXPECT_EQ(pinned.first_line_width, pinned.pin_x - 8 - pinned.text_x);
    EXPECT_EQ(pinned.other_line_width, timed.other_line_width);

    plain.created_at = QDateTime(QDate::currentDate().addDays(-1), QTime(9, 30));
    EXPECT_EQ(delegate.compute_layout(plain, 0, 400, 39).time_text,
              plain.created_at.date().toString(QStringLiteral("MM-dd")));
    delegate.show_metadata = false;
    EXPECT_TRUE(delegate.compute_layout(plain, 0, 400, 39).time_text.isEmpty());
}

TEST_F(DelegateTest, TextLinesStopAtTheDisplayLinesWithAnEllipsis)
{
    ClipboardItemDelegate delegate(&list, delegate_theme_named("light"), 17, false, true, QString(), 3);
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("a\nb\nc\nd\ne"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c…")}},
        {QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a\r\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral("a\nb\nc"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(delegate.text_lines(delegate_text_item(1, c.text), 300, 300), c.lines);
    }

    // Cut at 4096 characters: an ellipsis even when the kept text ends on the last line.
    const QString cut = QStringLiteral("a\nb\n") + QString(5000, QLatin1Char('c'));
    const QStringList wide = delegate.text_lines(delegate_text_item(2, cut), 100000, 100000);
    ASSERT_EQ(wide.size(), 3);
    EXPECT_TRUE(wide[2].endsWith(QStringLiteral("…")));
    const QString short_kept = QString(5000, QLatin1Char('d'));
    ClipboardItemDelegate five(&list, delegate_theme_named("light"), 17, false, true, QString(), 5);
    const QStringList few = five.text_lines(delegate_text_item(3, short_kept), 1000000, 1000000);
    EXPECT_FALSE(few.isEmpty());
    EXPECT_FALSE(few.last().endsWith(QStringLiteral("…")));

    // A long line wraps and the first line leaves room for the time.
    const QStringList wrapped = delegate.text_lines(delegate_text_item(4, QString(200, QLatin1Char('w'))), 60, 200);
    ASSERT_EQ(wrapped.size(), 3);
    EXPECT_LT(wrapped[0].size(), wrapped[1].size());
    EXPECT_TRUE(wrapped[2].endsWith(QStringLiteral("…")));
}

// A text's control characters show as their pictures in one line and in several, a C1 control,
// which has none, as its code; only line breaks stay breaks where the row has lines for them.
TEST_F(DelegateTest, ControlCharactersShowAsTheirPictures)
{
    const QString text = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b\tc\x1b[0m\x7f\u009B\nnext");
    const QString pictured = QStringLiteral("a\u2400b\u2409c\u241b[0m\u2421<U+009B>");
    ClipboardItemDelegate one(&list, delegate_theme_named("light"), 17, false, true, QString(), 1);
    EXPECT_EQ(one.text_lines(delegate_text_item(1, text), 100000, 100000),
              QStringList{pictured + QStringLiteral(" next")});
    ClipboardItemDelegate three(&list, delegate_theme_named("light"), 17, false, true, QString(), 3);
    EXPECT_EQ(three.text_lines(delegate_text_item(1, text), 100000, 100000),
              (QStringList{pictured, QStringLiteral("next")}));
}

TEST(RowTypeIcon, APathTextShowsAFolderOnlyForFolders)
{
    const struct {
        QString text;
        const char* icon;
    } cases[] = {
        {QStringLiteral("/home/user/report.pdf"), "clipboard_file.svg"},
        {QStringLiteral("/home/user/photos"), "clipboard_folder.svg"},
        {QStringLiteral("/home/user/v1.2/"), "clipboard_folder.svg"},
        {QStringLiteral("/home/user/.config"), "clipboard_folder.svg"},
        {QStringLiteral("/home/user/photos\n/home/user/a.txt"), "clipboard_file.svg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ClipboardItem item = delegate_text_item(1, c.text, QStringLiteral("path"));
        EXPECT_EQ(row_type_icon(item), QLatin1String(c.icon));
    }
    EXPECT_EQ(row_type_icon(delegate_text_item(1, QStringLiteral("https://a.org/x.pdf"), QStringLiteral("url"))),
              QStringLiteral("clipboard_link.svg"));
}

QImage paint_rows(ClipboardItemDelegate& delegate, QListWidget& list, int width, QColor background = Qt::white)
{
    QList<QRect> rects;
    int y = 0;
    for (int row = 0; row < list.count(); ++row) {
        QStyleOptionViewItem option;
        option.rect = QRect(0, y, width, 0);
        const QModelIndex index = list.model()->index(row, 0);
        option.rect.setHeight(delegate.sizeHint(option, index).height());
        rects << option.rect;
        y += option.rect.height();
    }
    const qreal dpr = velqa::ui_scale_factor();
    QImage image(QSize(width, y) * dpr, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(background);
    QPainter painter(&image);
    for (int row = 0; row < list.count(); ++row) {
        QStyleOptionViewItem option;
        option.rect = rects[row];
        delegate.paint(&painter, option, list.model()->index(row, 0));
    }
    return image;
}

// A keycap is a digit, U+FE0F and U+20E3: the shaper must see all three in the emoji font to
// draw one keycap rather than a digit beside a box.
TEST_F(DelegateTest, AKeycapIsDrawnAsOneColouredEmoji)
{
    const QString keycap = QStringLiteral("1\uFE0F\u20E3");
    const ShapedRowLine line =
        shaped_row_line(QStringLiteral("key ") + keycap + QStringLiteral(" and \u2764\uFE0F\U0001F600"));
    EXPECT_EQ(line.text, QStringLiteral("key 1\u20E3 and \u2764\U0001F600"));
    ASSERT_EQ(line.formats.size(), 2);
    EXPECT_EQ(line.formats[0].start, 4);
    EXPECT_EQ(line.formats[0].length, 2);
    EXPECT_EQ(line.formats[1].start, 11);
    EXPECT_EQ(line.formats[1].length, 3);
    EXPECT_TRUE(shaped_row_line(QStringLiteral("plain 1 text")).formats.isEmpty());

    const ShapedRowLine alone = shaped_row_line(keycap);
    QTextLayout shaped(alone.text, QFont());
    shaped.setFormats(alone.formats);
    shaped.beginLayout();
    shaped.createLine();
    shaped.endLayout();
    const QList<QGlyphRun> runs = shaped.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].glyphIndexes().size(), 1);

    // Painted, the row shows the emoji's colours; a plain digit is grey on white.
    const auto coloured_pixels = [&](const QString& text) {
        ClipboardItemDelegate delegate(&list, delegate_theme_named("light"), 17, false, false, QString(), 1);
        fill({delegate_text_item(1, text)});
        const QImage image = paint_rows(delegate, list, 300);
        return velqa::test::coloured_pixels(image);
    };
    EXPECT_GT(coloured_pixels(keycap), 0);
    EXPECT_EQ(coloured_pixels(QStringLiteral("1")), 0);
}

// Keycaps at a row's end: the row font measures each as a digit and two narrow marks, so the
// line ran past the row's end with no ellipsis and the last emoji came out cut in half. Painted,
// the line now ends in "…" before the row's end, its last emoji whole.
TEST_F(DelegateTest, EmojiAtTheRowsEndAreElidedWhole)
{
    const QString keycaps = QStringLiteral("1\uFE0F\u20E32\uFE0F\u20E33\uFE0F\u20E3#\uFE0F\u20E3*\uFE0F\u20E3"
                                           "4\uFE0F\u20E35\uFE0F\u20E36\uFE0F\u20E37\uFE0F\u20E38\uFE0F\u20E3");
    const int width = 300;
    const auto coloured = [](const QImage& image, int x, int top, int bottom) {
        const qreal dpr = image.devicePixelRatio();
        for (int px = int(x * dpr); px < int((x + 1) * dpr); ++px)
            for (int py = int(top * dpr); py < int(bottom * dpr); ++py) {
                if (velqa::test::is_coloured(image.pixelColor(px, py)))
                    return true;
            }
        return false;
    };
    for (const int lines : {1, 3}) {
        for (const int padding : {8, 12, 16, 20}) {
            SCOPED_TRACE(testing::Message() << lines << " lines, " << padding << " letters");
            // Words of four letters, so that a paragraph wraps between them.
            const QString text = QStringLiteral("aaaa ").repeated(padding / 4) + keycaps.repeated(lines == 1 ? 2 : 5);
            ClipboardItemDelegate delegate(&list, delegate_theme_named("light"), 17, false, false, QString(), lines);
            fill({delegate_text_item(1, text)});
            const QImage image = paint_rows(delegate, list, width);
            const ClipboardItemDelegate::RowLayout layout =
                delegate.compute_layout(delegate_text_item(1, text), 0, width, image.height());
            const QStringList shown =
                delegate.text_lines(delegate_text_item(1, text), layout.first_line_width, layout.other_line_width);
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_TRUE(shown.last().endsWith(QStringLiteral("\u20E3…"))) << shown.last().toStdString();
            // The ellipsis's room at the end of the last line holds no emoji colour.
            const int right = layout.text_x + layout.other_line_width;
            const int ellipsis = QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("…")) / 2;
            const int height = int(image.height() / image.devicePixelRatio());
            const int last_line_top = lines == 1 ? 0 : height * 11 / 20;
            for (int x = right - ellipsis; x < right; ++x)
                EXPECT_FALSE(coloured(image, x, last_line_top, height)) << "column " << x;
        }
    }
}

TEST_F(DelegateTest, CursorMarksAndSwatchArePainted)
{
    const Theme light = delegate_theme_named("light");
    ClipboardItemDelegate delegate(&list, light, 17, false, true, QString(), 1);
    ClipboardItem colour = delegate_text_item(1, QStringLiteral("#00FF00"), QStringLiteral("color"));
    colour.color = QColor(0, 255, 0);
    fill({colour, delegate_text_item(2, QStringLiteral("second")), delegate_text_item(3, QStringLiteral("third"))});
    delegate.cursor_id = 2;
    QImage image = paint_rows(delegate, list, 300);
    // The swatch's middle is the item's colour; the cursor row carries the accent bar.
    const auto layout = delegate.compute_layout(colour, 0, 300, 39);
    const int swatch_x = layout.icon_x + layout.icon_width / 2;
    EXPECT_EQ(image.pixelColor(swatch_x, 39 / 2), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(6 + 2, 39 + 39 / 2), color_from_hex(light.colors.accent, 255));
    EXPECT_NE(image.pixelColor(6 + 2, 2 * 39 + 39 / 2), color_from_hex(light.colors.accent, 255));

    // Once marked, the marked row's circle is filled in the mark colour, the others only outlined.
    delegate.set_marked_ids({3});
    image = paint_rows(delegate, list, 300);
    const int circle_left = 16;
    EXPECT_EQ(image.pixelColor(circle_left + 2, 2 * 39 + 39 / 2), color_from_hex(light.colors.mark, 255));
    EXPECT_NE(image.pixelColor(circle_left + 2, 39 / 2), color_from_hex(light.colors.mark, 255));
}

TEST_F(DelegateTest, GalleryOfRowsInEveryTheme)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the picture";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ClipboardItem pinned = delegate_text_item(2, QStringLiteral("Pinned note with a time"));
    pinned.is_pinned = true;
    pinned.created_at = QDateTime::currentDateTime();
    ClipboardItem colour = delegate_text_item(3, QStringLiteral("#3A86FF"), QStringLiteral("color"));
    colour.color = QColor(0x3A, 0x86, 0xFF);
    ClipboardItem file;
    file.id = 4;
    file.content_type = ContentKind::File;
    file.sub_kind = QStringLiteral("pdf");
    file.content = QStringLiteral(R"({"files":["/home/user/report.pdf"]})");
    file.created_at = QDateTime(QDate::currentDate().addDays(-3), QTime(8, 0));
    const QList<ClipboardItem> items = {
        delegate_text_item(1, QStringLiteral("First line of a note\nsecond line\nthird line\nfourth line")),
        pinned,
        colour,
        file,
        delegate_text_item(5, QStringLiteral("https://example.org/page"), QStringLiteral("url")),
        image_item(6, png_data_url(QSize(64, 40), QColor(0xE0, 0x70, 0x40))),
        image_item(7, QString()),
    };
    for (int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        QList<velqa::test::GalleryShot> shots;
        for (const auto& [name, theme] : builtin_themes()) {
            fill(items);
            for (bool marks : {false, true}) {
                ClipboardItemDelegate delegate(&list, theme, 15, true, true, QStringLiteral("medium"), 3);
                delegate.cursor_id = 2;
                if (marks)
                    delegate.set_marked_ids({2, 5});
                shots.push_back(
                    {QStringLiteral("%1%2").arg(name, marks ? QStringLiteral(", marked") : QString()),
                     paint_rows(delegate, list, velqa::ui_px(360), color_from_hex(theme.colors.background, 255))});
            }
        }
        const QImage page =
            velqa::test::compose_gallery_page(QStringLiteral("Clipboard rows, %1 %").arg(percent), shots);
        const QString file_name =
            QStringLiteral("%1/clipboard_rows_%2.png").arg(QString::fromLocal8Bit(folder)).arg(percent);
        EXPECT_TRUE(page.save(file_name));
    }
}

// A row holds a long text only as far as it shows it (the store reads rows so); its title,
// lines and painted pixels are those of the whole item.
TEST_F(DelegateTest, ARowCutToWhatItShowsLooksLikeTheWholeItem)
{
    const QString face = QString::fromUcs4(U"\U0001F600");
    QString faces;
    for (int k = 0; k < 6000; ++k)
        faces += face;
    QString lines;
    for (int k = 0; k < 2000; ++k)
        lines += QStringLiteral("line %1 of a long log\n").arg(k);
    const QString long_line = QString(9000, QLatin1Char('w'));
    const QString wide = QString(5000, QLatin1Char('y')) + QStringLiteral("\nsecond");
    ClipboardItem html = delegate_text_item(5, QStringLiteral("short text, long HTML"));
    html.html_content = QStringLiteral("<p>") + QString(9000, QLatin1Char('h')) + QStringLiteral("</p>");
    const QList<ClipboardItem> items = {delegate_text_item(1, faces), delegate_text_item(2, lines),
                                        delegate_text_item(3, long_line), delegate_text_item(4, wide), html};
    for (const ClipboardItem& whole : items) {
        SCOPED_TRACE(whole.id);
        const ClipboardItem row = shown_row(whole);
        EXPECT_TRUE(row.content_cut);
        EXPECT_LE(row.content.size(), 2 * kRowTextLength);
        EXPECT_EQ(item_display_title(row), item_display_title(whole));
        for (const int display_lines : {1, 3, 5}) {
            ClipboardItemDelegate delegate(&list, delegate_theme_named("light"), 15, true, true, QString(),
                                           display_lines);
            for (const int width : {80, 300, 100000})
                EXPECT_EQ(delegate.text_lines(row, width, width), delegate.text_lines(whole, width, width))
                    << display_lines << " lines, " << width << " px";
        }
    }
    ClipboardItemDelegate delegate(&list, delegate_theme_named("dark"), 15, true, true, QString(), 3);
    fill(items);
    const QImage wholes = paint_rows(delegate, list, 360);
    QList<ClipboardItem> rows;
    for (const ClipboardItem& whole : items)
        rows << shown_row(whole);
    fill(rows);
    EXPECT_EQ(paint_rows(delegate, list, 360), wholes);
}

} // namespace clipboard_item_delegate_test
