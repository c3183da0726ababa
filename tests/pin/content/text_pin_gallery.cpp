// Renders a plain and a rich text pin with the rich pin's menu, an image pin turned right with
// its "Image transform" submenu, and a pin of a 2,000-line text scrolled into its middle, over a light and a dark
// desktop at 100 % and 150 % interface scale (the pins zoomed to 150 % there, as a 150 % screen shows them), for
// review: text_pin_gallery <folder> [--twice]. With --twice the pins are also pictured after they were hidden and shown
// again ("_second" pictures); and the message the image copy of a page too tall for a picture shows.
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"
#include "tests/pin/pin_command_run.h"
#include "tests/support/gallery_page.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QThreadPool>
#include <QWindow>

#include <cstdio>

namespace {

// Covers an overlong line, an empty line and Chinese text in one page, so that wrapping, paragraph
// gaps and glyphs outside the Latin range all show in the same picture.
const QString kPlain = QStringLiteral("Meeting notes 17 December\n"
                                      "Ship the text pins with crisp pages at every zoom, selectable lines and "
                                      "a formatting switch.\n\n"
                                      "会议记录：文字钉图在任何缩放下都保持清晰。");

// Each fragment tries a different source of colour or font: inline text colour, a marked
// background, monospace code, a black table cell without a text colour of its own, and white text
// that a light page would swallow if it were drawn unchanged.
const QString kRich = QStringLiteral(
    "<h3>Release checklist</h3>"
    "<p>Text pins keep <b>bold</b>, <i>italic</i>, <span style='color:#c0392b'>coloured</span> and "
    "<span style='background:#fff3a0'>marked</span> words; <code>code_spans()</code> stay monospace.</p>"
    "<table border='1' cellpadding='4'><tr><td style='background:#000'>dark cell</td><td>light cell</td></tr></table>"
    "<p style='color:#ffffff'>white text stays readable</p>");

// A history item of 2,000 lines, too tall to read fitted to the screen.
QString long_text()
{
    QString text;
    // The line number is padded to four digits, which is just enough for 2000, so the columns line
    // up. The step number varies from line to line: i = 20 gives "0021  build step 43", because
    // 140 % 97 is 43.
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("%1  build step %2 finished, 3 warnings, artefacts copied to the share\n")
                    .arg(i + 1, 4, 10, QLatin1Char('0'))
                    .arg(i * 7 % 97);
    return text;
}

// Lets the page jobs finish and their results arrive.
void settle(QApplication& app)
{
    // An upper limit, not a fixed wait: the loop leaves as soon as the pool is idle, and after
    // five seconds it returns without reporting anything.
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        // Events run before the pool is looked at, so that work still waiting in the event queue
        // can start its jobs first.
        app.processEvents();
        if (velqa::text_pin_pool()->activeThreadCount() == 0) {
            // A job may have posted its result just before its thread went idle, so one more round
            // delivers it.
            app.processEvents();
            return;
        }
    }
}

// Lays the parts out in one row on the desktop colour, with a gap around and between them. Parts
// of 300x200 and 100x50 give a sheet of 472x248: 24 + 324 + 124 wide, 200 + 48 high. A null pixmap
// adds only its gap.
QImage compose(const QColor& desktop, const QList<QPixmap>& parts)
{
    const int gap = 24;
    int width = gap;
    int height = 0;
    for (const QPixmap& part : parts) {
        // A pixmap's size is in device pixels while the sheet is laid out at ratio 1, so 450
        // pixels at ratio 1.5 take up 300 here. The drawing loop below must advance by the same
        // sum, or parts would overlap or run off the sheet.
        width += qRound(part.width() / part.devicePixelRatio()) + gap;
        height = qMax(height, qRound(part.height() / part.devicePixelRatio()));
    }
    QImage sheet(QSize(width, height + gap * 2), QImage::Format_RGB32);
    sheet.fill(desktop);
    QPainter painter(&sheet);
    int x = gap;
    for (const QPixmap& part : parts) {
        painter.drawPixmap(QPoint(x, gap), part);
        x += qRound(part.width() / part.devicePixelRatio()) + gap;
    }
    return sheet;
}

// Pictures the pin's context menu and, on request, the first submenu found in it beside it. A menu
// without a submenu is returned alone.
QPixmap menu_shot(velqa::PinWindow* pin, bool open_submenu)
{
    QMenu menu;
    velqa::PinContextMenu(&pin->parts()).fill(&menu, pin->geometry().center());
    menu.adjustSize();
    // show() returns at once, where exec() would block in the menu's own event loop until someone
    // closed it.
    menu.show();
    qApp->processEvents();
    QPixmap shot = menu.grab();
    if (!open_submenu)
        return shot;
    for (QAction* action : menu.actions())
        if (QMenu* sub = action->menu()) {
            sub->adjustSize();
            sub->show();
            qApp->processEvents();
            const QPixmap sub_shot = sub->grab();
            QPixmap both(shot.width() + sub_shot.width() + 4, qMax(shot.height(), sub_shot.height()));
            // A new pixmap has undefined contents; a transparent one lets the desktop colour of
            // compose() show around the shorter menu.
            both.fill(Qt::transparent);
            QPainter painter(&both);
            painter.drawPixmap(0, 0, shot);
            // Starts the submenu at the height of its own entry, four pixels to the right of the
            // menu.
            painter.drawPixmap(shot.width() + 4, menu.actionGeometry(action).top(), sub_shot);
            sub->hide();
            return both;
        }
    return shot;
}

} // namespace

int main(int argc, char** argv)
{
    // Runs before the folder is read from argv[1]. QApplication also takes the options it knows
    // out of argc and argv, so the folder is looked up only after both.
    const bool twice = velqa::test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("text_pin_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings kit;
    velqa::UIScaleManager::instance()->init(&kit);
    velqa::PinManager* pins = velqa::PinManager::instance();
    for (const int percent : {100, 150}) {
        // Set before the pins of this round are made, so that they are created at this scale.
        velqa::UIScaleManager::instance()->set_percent(percent);
        velqa::PinWindow* plain = pins->create_text_pin(
            std::make_unique<velqa::PinTextContent>(kPlain, QString(), false), QPoint(40, 40), nullptr);
        velqa::PinWindow* rich = pins->create_text_pin(std::make_unique<velqa::PinTextContent>(QString(), kRich, true),
                                                       QPoint(40, 400), nullptr);
        QImage picture(240, 120, QImage::Format_RGB32);
        picture.fill(QColor(0xfd, 0xfd, 0xfb));
        {
            // The inner block ends the painter before the picture is handed to the pin. The blue
            // bar marks the top edge, so after the turn to the right it runs down the right side.
            QPainter painter(&picture);
            painter.fillRect(QRect(0, 0, 240, 26), QColor(0x2f, 0x6f, 0xd0));
            painter.setPen(Qt::white);
            painter.drawText(QRect(8, 0, 230, 26), Qt::AlignVCenter, QStringLiteral("Turned right"));
        }
        velqa::PinWindow* image = pins->create_pin(picture, QPoint(1000, 40), nullptr);
        // A window resized before the window manager has mapped it can be put back to its first size.
        const QDeadlineTimer mapped(5000);
        // All three windows share one limit of five seconds, and the run goes on when it is over.
        while (!mapped.hasExpired() && !(plain->windowHandle()->isExposed() && rich->windowHandle()->isExposed() &&
                                         image->windowHandle()->isExposed()))
            app.processEvents();
        // The frames show which pin has the focus: the last one made, as on the desktop.
        velqa::test::activate_window(image);
        const double zoom = percent / 100.0;
        // 100 / 100.0 is exactly 1.0, so the comparison is reliable and the pins keep their first
        // size at 100 %.
        for (velqa::PinWindow* pin : {plain, rich, image})
            if (zoom != 1.0)
                pin->zoom_to(zoom, 0, 0);
        velqa::test::run_pin_command(image, u"rotate_right");
        settle(app);
        // The zoom indicator is a passing hint; the pictures show the pages themselves.
        for (velqa::PinWindow* pin : {plain, rich, image})
            for (QLabel* label : pin->findChildren<QLabel*>())
                label->hide();
        // Used for both openings, so the parts of a first and a second sheet stand in the same
        // order and can be compared side by side.
        const auto grab_parts = [&] {
            return QList<QPixmap>{plain->grab(), rich->grab(), menu_shot(rich, false), image->grab(),
                                  menu_shot(image, true)};
        };
        const QList<QPixmap> parts = grab_parts();
        QList<QPixmap> second_parts;
        if (twice) {
            for (velqa::PinWindow* pin : {plain, rich, image})
                velqa::test::reopen_window(pin);
            settle(app);
            second_parts = grab_parts();
        }
        // The same grabs go onto both desktops, so the two sheets differ only in the colour behind
        // them. With the folder "out", the light one at 150 % is out/text_pin_light_150.png.
        for (const auto& [name, colour] :
             {std::pair{"light", QColor(0xe9, 0xed, 0xf2)}, std::pair{"dark", QColor(0x1f, 0x22, 0x28)}}) {
            const QString file =
                QStringLiteral("%1/text_pin_%2_%3.png").arg(folder, QString::fromLatin1(name)).arg(percent);
            compose(colour, parts).save(file);
            std::printf("%s\n", qPrintable(file));
            if (twice) {
                const QString second = velqa::test::second_opening_file(file);
                compose(colour, second_parts).save(second);
                std::printf("%s\n", qPrintable(second));
            }
        }
        pins->close_all();
        app.processEvents();

        velqa::PinWindow* tall = pins->create_text_pin(
            std::make_unique<velqa::PinTextContent>(long_text(), QString(), false), QPoint(40, 40), nullptr);
        const QDeadlineTimer tall_mapped(5000);
        while (!tall_mapped.hasExpired() && !tall->windowHandle()->isExposed())
            app.processEvents();
        velqa::test::activate_window(tall);
        if (zoom != 1.0)
            tall->zoom_to(zoom, 0, 0);
        velqa::TextPinContent* page = tall->context().content->text_page();
        // Scrolled after the zoom, so the middle is taken from the scroll range of the page as it
        // is pictured.
        page->scroll_to(page->max_scroll() / 2);
        const QDeadlineTimer drawn(5000);
        // True once the drawn band covers the whole view. With the position at 10000 and a view
        // 600 high, a band from 9800 with 900 rows will do, since it ends at 10700; one starting
        // at 10100 leaves the top uncovered. The band is fetched anew on each call because it can
        // be null or replaced while events run.
        const auto shown = [&] {
            const velqa::TextPageBand* band = page->drawn_band();
            return band && band->top <= page->scroll_position() &&
                   band->top + band->rows >= page->scroll_position() + tall->context().base_size.height();
        };
        while (!drawn.hasExpired() && !shown())
            app.processEvents();
        // The loop above stops as soon as the view is covered, perhaps with other jobs still
        // running; these finish before the grab.
        settle(app);
        for (QLabel* label : tall->findChildren<QLabel*>())
            label->hide();
        for (const auto& [name, colour] :
             {std::pair{"light", QColor(0xe9, 0xed, 0xf2)}, std::pair{"dark", QColor(0x1f, 0x22, 0x28)}}) {
            const QString file =
                QStringLiteral("%1/text_pin_long_%2_%3.png").arg(folder, QString::fromLatin1(name)).arg(percent);
            compose(colour, {tall->grab()}).save(file);
            std::printf("%s\n", qPrintable(file));
        }
        pins->close_all();
        app.processEvents();

        // A page taller than a PNG holds: its image copy says so beside the pin.
        velqa::PinWindow* too_tall = pins->create_text_pin(
            std::make_unique<velqa::PinTextContent>(QStringLiteral("line %1\n").repeated(60000), QString(), false),
            QPoint(40, 40), nullptr);
        const QDeadlineTimer too_tall_mapped(5000);
        while (!too_tall_mapped.hasExpired() && !too_tall->windowHandle()->isExposed())
            app.processEvents();
        velqa::test::run_pin_command(too_tall, u"copy_page_image");
        QPixmap told;
        const QDeadlineTimer shown_message(5000);
        // Looks for the message among the top-level windows, as the command hands back no pointer
        // to it. If none appears in time, told stays null and the sheets below are bare 48x48
        // squares of desktop colour.
        while (!shown_message.hasExpired() && told.isNull()) {
            app.processEvents();
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<velqa::StandardDialog*>(widget); dialog && dialog->isVisible())
                    told = dialog->grab();
        }
        for (const auto& [name, colour] :
             {std::pair{"light", QColor(0xe9, 0xed, 0xf2)}, std::pair{"dark", QColor(0x1f, 0x22, 0x28)}}) {
            const QString file =
                QStringLiteral("%1/text_pin_too_tall_%2_%3.png").arg(folder, QString::fromLatin1(name)).arg(percent);
            compose(colour, {told}).save(file);
            std::printf("%s\n", qPrintable(file));
        }
        // Closed before the next scale, whose search would otherwise find this message still
        // visible and picture it again.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<velqa::StandardDialog*>(widget))
                dialog->close();
        pins->close_all();
        app.processEvents();
    }
    return 0;
}
