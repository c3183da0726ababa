// Renders the text recognition window (recognised text with a selection outlined on the image,
// the table page with cells selected, a failure) and the table editor's menu-free grid in the
// light and the dark theme at 100 % and 150 %: text_recognition_gallery <folder>.
#include "../ui/memory_kit_settings.h"

#include "recognition/recognition_controls.h"
#include "recognition/recognize_thread.h"
#include "recognition/recognized_table_view.h"
#include "recognition/text_recognition_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/recognition/ocr_grid.h"
#include "tests/recognition/scripted_recognition.h"
#include "tests/support/gallery_page.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>

using namespace velqa;

namespace {

// Row 0 holds the headings, so row 1 of the table is the apple row; the selection made in
// render_all counts on that.
const QList<QStringList> kRows = {
    {"Name", "Count", "Price"}, {"apple", "12", "3.50"}, {"pear", "7", "2.10"}, {"plum", "30", "0.80"}};

// A page with the recognised words drawn where the scripted result says they are.
QImage sample_page(const QList<OcrLine>& lines)
{
    QImage image(680, 220, QImage::Format_RGB32);
    image.fill(QColor("#FBFAF7"));
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(QColor("#202020"));
    // drawText with a point takes the baseline, not the top of the text, so 13 px are added to the
    // y of the line's first corner to bring the 14 px letters inside its box.
    for (const OcrLine& line : lines)
        p.drawText(QPointF(line.polygon[0].x(), line.polygon[0].y() + 13), line.text);
    return image;
}

// Keeps the event loop turning for the whole time instead of sleeping, so that timers, repaints
// and results from the recognition thread are handled meanwhile.
void settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Takes one picture of a finished recognition. The service must be set before the window opens,
// since the window starts recognising with it, and the pose runs only after the result is in,
// because it selects text or cells that don't exist earlier.
QImage shoot(const OcrResult& result, const QImage& image, const std::function<void(TextRecognitionWindow&)>& pose)
{
    RecognizeThread::set_service(test::answering(result));
    QPointer<TextRecognitionWindow> window = open_text_recognition_window(image, std::nullopt);
    QElapsedTimer timer;
    timer.start();
    // The wait ends after 10 s even if the state is still Running; the pose and the picture then
    // go ahead with whatever the window shows.
    while (window->status_icon()->state() == RecognitionStatusIcon::Running && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    pose(*window);
    // The pose changes selections and pages, so the window gets 300 ms to lay out and repaint
    // before it is grabbed.
    settle(300);
    QImage shot = window->grab().toImage();
    delete window.data();
    return shot;
}

// Runs once for each theme and scale, building every window anew, so the shots take on the
// settings made just before the call. The service is process-wide and is replaced before each
// window that needs another one.
QList<test::GalleryShot> render_all()
{
    QList<test::GalleryShot> shots;
    const OcrResult text =
        OcrResult::success({test::cell_line(QStringLiteral("Recognised text beside its image"), 30, 40),
                            test::cell_line(QStringLiteral("selections are outlined there"), 30, 80)},
                           0.1);
    shots.append({QStringLiteral("Text page, a selection outlined on the image"),
                  shoot(text, sample_page(text.lines), [](TextRecognitionWindow& w) {
                      QTextCursor cursor(w.editor()->document());
                      cursor.setPosition(0);
                      // Positions 0 to 10 cover the ten letters of "Recognised"; KeepAnchor turns
                      // the move into a selection.
                      cursor.setPosition(10, QTextCursor::KeepAnchor);
                      w.editor()->setTextCursor(cursor);
                  })});
    const OcrResult table = OcrResult::success(test::grid_of(kRows), 0.1);
    shots.append({QStringLiteral("Table page, two cells selected"),
                  shoot(table, sample_page(table.lines), [](TextRecognitionWindow& w) {
                      w.show_page(QStringLiteral("table"), false);
                      // The range is given as top, left, bottom, right: rows 1 to 2 of column 1,
                      // which are the cells "12" and "7".
                      w.table_view()->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 1), true);
                  })});
    {
        // A long recognition under way: the stage, how far it has come, and Cancel.
        std::atomic<bool> release{false};
        // This window is photographed while still Running, so shoot(), which waits for that state
        // to end, can't be used.
        RecognizeThread::Service busy;
        busy.engine_available = [] { return true; };
        busy.recognize_reporting = [&release](const QImage&, const std::atomic<bool>* cancel,
                                              const OcrProgress& progress) {
            // A single report of 96 out of 250 is made and the worker then holds still, which
            // gives the same progress in every picture.
            progress(OcrStage::reading_lines, 96, 250);
            while (!release.load() && !cancel->load())
                QThread::yieldCurrentThread();
            return OcrResult::no_text();
        };
        RecognizeThread::set_service(busy);
        QPointer<TextRecognitionWindow> window = open_text_recognition_window(sample_page(text.lines), std::nullopt);
        settle(600);
        shots.append({QStringLiteral("Reading a large capture, with Cancel"), window->grab().toImage()});
        // The worker holds a reference to release, a local of this block. It is let go first, and
        // stop_all then gets up to 5 s for the threads to end before the block is left.
        release = true;
        delete window.data();
        RecognizeThread::stop_all(5000);
    }
    // The engine reports itself unavailable with this reason, so no recognition function is
    // needed. The window opens with a null image.
    RecognizeThread::set_service(test::failing(QStringLiteral("missing_models")));
    {
        QPointer<TextRecognitionWindow> window = open_text_recognition_window(QImage(), std::nullopt);
        settle(600);
        shots.append({QStringLiteral("Failed, without an image"), window->grab().toImage()});
        delete window.data();
    }
    return shots;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("text_recognition_gallery");
    QDir().mkpath(folder);
    // Settings go to a temporary folder that is removed at exit, so a run neither reads nor
    // changes the user's own. The store is handed to the manager before any window is opened.
    QTemporaryDir sandbox;
    QSettings store(sandbox.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    ToolSettingsManager::instance(&store);
    test::MemoryKitSettings kit;
    UIThemeManager::instance()->init(&kit, &app);
    DialogScaleManager::instance()->init(nullptr);
    for (const char* theme : {"light", "dark"}) {
        // Theme and scale are set before render_all() runs, because the windows are created inside
        // it. The two loops give four pages.
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            // The last % of the title has no digit after it, so arg() leaves it as a plain percent
            // sign.
            const QImage page = test::compose_gallery_page(
                QStringLiteral("Text recognition window: %1, %2 %").arg(theme).arg(percent), render_all());
            // The two-string arg() fills %1 and %2 in one pass and the next call fills %3, for
            // example text_recognition_light_150.png in the folder.
            const QString file =
                QStringLiteral("%1/text_recognition_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            page.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
