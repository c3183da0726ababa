// Renders the barcode result window (three codes with one card hovered, the link card after Open
// link, the box when the link could not be opened, a row of linear codes, a page of seventeen
// codes in rows at its size and at half of it, and no code found) in the light and the dark theme
// at 100 % and 150 %, one picture each: barcode_gallery <folder>.
#include "../ui/memory_kit_settings.h"

#include "recognition/barcode_result_window.h"
#include "recognition/code_card.h"
#include "settings/tool_settings_manager.h"
#include "tests/recognition/rendered_codes.h"
#include "tests/support/gallery_page.h"
#include "tests/support/test_env.h"
#include "ui/kit/buttons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace velqa;

namespace {

QImage code_picture(const char* name)
{
    return QImage(test::source_dir() + QStringLiteral("/tests/recognition/codes/") + QLatin1String(name))
        .scaled(QSize(150, 150), Qt::KeepAspectRatio, Qt::FastTransformation);
}

QImage sample_page()
{
    QImage image(460, 330, QImage::Format_RGB32);
    image.fill(QColor("#F4F1EA"));
    QPainter p(&image);
    p.drawImage(30, 30, code_picture("qr_a.png"));
    p.drawImage(230, 20, code_picture("qr_b.png"));
    p.drawImage(30, 190, code_picture("qr_link.png").scaled(120, 120));
    return image;
}

// Linear codes of different heights in a row, a Codabar and a QR code under them: numbered in
// reading order, Codabar with its start and stop characters.
QImage row_page()
{
    std::vector<QImage> pictures;
    for (const int height : {20, 50, 35}) {
        test::RenderedCode code = test::zint("CODE128", "");
        code.command.last() = QStringLiteral("ROW-%1").arg(height);
        code.command << QStringLiteral("--height=%1").arg(height);
        pictures.push_back(test::render(code));
    }
    pictures.push_back(test::render(test::zint("CODABAR", "A40156B")));
    pictures.push_back(test::render(test::qrencode("velqa")));
    return test::lay_out(pictures, 3);
}

QImage grab_shown(QWidget* widget)
{
    widget->show();
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QImage image = widget->grab().toImage();
    widget->hide();
    return image;
}

QList<test::GalleryShot> render_all()
{
    QList<test::GalleryShot> shots;
    const QImage page = sample_page();
    {
        BarcodeResultWindow window(page, decode_barcodes(page));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.set_active_index(1);
        shots.append({QStringLiteral("Three codes, the second hovered"), grab_shown(&window)});
    }
    {
        // The link card right after Open link, the desktop having taken the link.
        set_link_opener([](const QUrl&, const std::function<void(const platform::LinkFailure&)>& done) { done({}); });
        BarcodeResultWindow window(page, decode_barcodes(page));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        for (CodeCard* card : window.cards()) {
            if (card->link_button())
                card->link_button()->click();
        }
        shots.append({QStringLiteral("Open link clicked"), grab_shown(&window)});
        set_link_opener({});
    }
    {
        // Open link when nothing takes it: the box with the short reason; the handler's long
        // report went to the log.
        set_link_opener([](const QUrl&, const std::function<void(const platform::LinkFailure&)>& done) {
            done({QStringLiteral("xdg-open ended with code 3 (a tool it needs was not found)"),
                  QStringLiteral("/usr/bin/xdg-open: 882: www-browser: not found ").repeated(40)});
        });
        BarcodeResultWindow window(page, decode_barcodes(page));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        for (CodeCard* card : window.cards()) {
            if (card->link_button())
                card->link_button()->click();
        }
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->windowTitle() == QLatin1String("Could not open the link")) {
                shots.append({QStringLiteral("The link could not be opened"), grab_shown(top)});
                top->close();
            }
        }
        set_link_opener({});
    }
    {
        const QImage rows = row_page();
        BarcodeResultWindow window(rows, decode_barcodes(rows));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        shots.append({QStringLiteral("A row of linear codes"), grab_shown(&window)});
    }
    const QImage mixed = test::mixed_rows_page();
    for (const double share : {1.0, 0.5}) {
        const QImage rows = test::resized(mixed, share);
        BarcodeResultWindow window(rows, decode_barcodes(rows));
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        shots.append({QStringLiteral("Codes in rows at %1 %").arg(int(share * 100)), grab_shown(&window)});
    }
    {
        QImage empty(300, 200, QImage::Format_RGB32);
        empty.fill(Qt::white);
        BarcodeResultWindow window(empty, {});
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        shots.append({QStringLiteral("No code"), grab_shown(&window)});
    }
    return shots;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("barcode_gallery");
    QDir().mkpath(folder);
    QTemporaryDir sandbox;
    QSettings store(sandbox.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    ToolSettingsManager::instance(&store);
    test::MemoryKitSettings kit;
    UIThemeManager::instance()->init(&kit, &app);
    DialogScaleManager::instance()->init(nullptr);
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            const QImage page = test::compose_gallery_page(
                QStringLiteral("Barcode result window: %1, %2 %").arg(theme).arg(percent), render_all());
            const QString file =
                QStringLiteral("%1/barcode_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            page.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
