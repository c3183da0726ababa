// Renders pins of a light and a dark captured page with part of their text selected (a drag
// across two lines) over a light and a dark desktop at 100 % and 150 % interface scale, for
// review: pin_selection_gallery <folder> [--twice]. With --twice the pins are also pictured after
// they were hidden and shown again, their selection kept ("_second" pictures).
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "recognition/ocr_text_layout.h"
#include "recognition/pin_text_selection.h"
#include "tests/support/gallery_page.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>

#include <cstdio>

namespace {

// The selection made in main() goes by character positions in the first two lines: 9 is the "o" of
// "notes" and 22 the "a" of "smaller". A change to these texts needs new positions there.
const QStringList LINES = {QStringLiteral("Release notes for the spring build"),
                           QStringLiteral("Faster start-up and smaller pins"),
                           QStringLiteral("今天天气很好，适合出门")};

// A page of text lines, with the lines as a recogniser would report them (exact glyph boxes).
struct Page {
    QImage image;
    velqa::OcrResult result;
};

// Paints the lines and works out their boxes from the same font metrics, so a selection drawn from
// the result lies on the painted glyphs without a recogniser being run.
Page sample_page(const QColor& paper, const QColor& ink)
{
    Page page;
    page.image = QImage(380, 130, QImage::Format_RGB32);
    page.image.fill(paper);
    // One font for the Latin and the Chinese lines. If it is not installed Qt picks another, and
    // the boxes still fit because they are measured with the font that paints.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(20);
    const QFontMetricsF metrics(font);
    QPainter painter(&page.image);
    painter.setFont(font);
    painter.setPen(ink);
    page.result.code = velqa::OcrResult::CODE_OK;
    for (int i = 0; i < LINES.size(); ++i) {
        const QString& text = LINES[i];
        // This is the baseline and not the top of the line. The three lines stand at 34, 70 and
        // 106, inside the page's height of 130.
        const QPointF origin(14, 34 + i * 36);
        painter.drawText(origin, text);
        const double width = metrics.horizontalAdvance(text);
        const double top = origin.y() - metrics.ascent(), bottom = origin.y() + metrics.descent();
        velqa::OcrLine line;
        line.text = text;
        // The corners run clockwise from the top left, in image pixels.
        line.polygon = {QPointF(origin.x(), top), QPointF(origin.x() + width, top), QPointF(origin.x() + width, bottom),
                        QPointF(origin.x(), bottom)};
        double x = 0;
        // Goes by code points, so a character that takes two UTF-16 units still gets a single
        // entry.
        for (const uint code_point : text.toUcs4()) {
            const double advance =
                metrics.horizontalAdvance(QString::fromUcs4(reinterpret_cast<const char32_t*>(&code_point), 1));
            // Left edge, centre and right edge as fractions of the line's width. A character 10
            // wide that starts at 50 in a line of 200 gives 0.25, 0.275 and 0.3.
            line.chars.append({float(x / width), float((x + advance / 2) / width), float((x + advance) / width)});
            x += advance;
        }
        page.result.lines.append(line);
    }
    return page;
}

// Sets the pictures in one row with the same gap around and between them. Two pictures of 380 x
// 130 make a sheet of 832 x 178: 24 + 380 + 24 + 380 + 24 across and 130 + 48 down.
QImage compose(const QColor& desktop, const QList<QPixmap>& pins)
{
    const int gap = 24;
    int width = gap, height = 0;
    for (const QPixmap& pin : pins) {
        // A grabbed picture holds device pixels but is drawn at its logical size, so the sizes are
        // divided by the ratio. The drawing loop must step by the same amount, or the pins would
        // not fit the sheet.
        width += qRound(pin.width() / pin.devicePixelRatio()) + gap;
        height = qMax(height, qRound(pin.height() / pin.devicePixelRatio()));
    }
    QImage sheet(width, height + 2 * gap, QImage::Format_RGB32);
    sheet.fill(desktop);
    QPainter painter(&sheet);
    int x = gap;
    for (const QPixmap& pin : pins) {
        painter.drawPixmap(QPoint(x, gap), pin);
        x += qRound(pin.width() / pin.devicePixelRatio()) + gap;
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    // Done before argv[1] is read as the folder.
    const bool twice = velqa::test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pin_selection_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings kit;
    velqa::UIScaleManager::instance()->init(&kit);
    for (const int percent : {100, 150}) {
        // The scale is set before the pins of this round are made, so they are built at it.
        velqa::UIScaleManager::instance()->set_percent(percent);
        QList<QPixmap> shots;
        QList<velqa::PinWindow*> pins;
        // First dark ink on light paper, then light ink on dark paper.
        for (const auto& [paper, ink] : {std::pair{QColor(0xfd, 0xfd, 0xfb), QColor(0x26, 0x2a, 0x31)},
                                         std::pair{QColor(0x1e, 0x21, 0x27), QColor(0xe4, 0xe7, 0xec)}}) {
            const Page page = sample_page(paper, ink);
            auto* pin = new velqa::PinWindow(page.image, QPoint(200, 200), nullptr);
            pin->show();
            velqa::test::activate_window(pin);
            app.processEvents();
            // Hands the pin a finished layout in place of a recognition. The transform is the
            // identity because the sample's boxes are already in image pixels.
            pin->context().ocr->set_layout(velqa::build_ocr_text_layout(page.result, QTransform()));
            // A copy: the selection is made on it and reaches the pin only through set_layout()
            // below.
            velqa::OcrTextLayout layout = pin->context().ocr->selection()->layout();
            // From inside "notes" on the first line to inside "smaller" on the second.
            const auto& first = layout.blocks[0];
            const auto& second = layout.blocks[1];
            // Takes the character's centre along the line at half its height, then maps it from
            // the line's own frame to the image, where select_range() expects its points.
            const QPointF from = first.frame.to_image().map(QPointF(first.char_center[9], first.frame.height / 2));
            const QPointF to = second.frame.to_image().map(QPointF(second.char_center[22], second.frame.height / 2));
            layout.select_range(from, to, 5);
            pin->context().ocr->selection()->set_layout(layout);
            // Lets the pin take in the new selection before it is pictured.
            app.processEvents();
            shots.append(pin->grab());
            // The pins stay open after the first picture, since the second round shows these same
            // windows again.
            pins.append(pin);
        }
        QList<QPixmap> second_shots;
        // Without --twice the list is empty and the loop does nothing.
        for (velqa::PinWindow* pin : twice ? pins : QList<velqa::PinWindow*>{}) {
            velqa::test::reopen_window(pin);
            second_shots.append(pin->grab());
        }
        for (const auto& [name, colour] :
             {std::pair{"light", QColor(0xe9, 0xed, 0xf2)}, std::pair{"dark", QColor(0x1f, 0x22, 0x28)}}) {
            // The scale is part of the name, as in pin_selection_light_150.png, so the rounds do
            // not overwrite each other. A run writes four pictures, or eight with --twice.
            const QString file =
                QStringLiteral("%1/pin_selection_%2_%3.png").arg(folder, QString::fromLatin1(name)).arg(percent);
            compose(colour, shots).save(file);
            std::printf("%s\n", qPrintable(file));
            if (twice) {
                const QString second = velqa::test::second_opening_file(file);
                compose(colour, second_shots).save(second);
                std::printf("%s\n", qPrintable(second));
            }
        }
        for (velqa::PinWindow* pin : pins)
            pin->close_pin();
        // Lets the closing be handled before the next round changes the scale.
        app.processEvents();
    }
    return 0;
}
