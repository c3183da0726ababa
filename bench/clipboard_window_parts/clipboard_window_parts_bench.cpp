// The emoji images and search, the preview decode and a pin batch's cost to the event loop,
// each beside its plain counterpart. Prints one table.
#include "bench/support/loop_watch.h"
#include "clipboard/clipboard_pins.h"
#include "clipboard/emoji/emoji_catalogue.h"
#include "clipboard/emoji/emoji_images.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/preview_image_loader.h"
#include "pin/pin_manager.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace velqa::clipboard;

namespace {

using velqa::bench::LoopWatch;
using velqa::bench::run_until;

// A row without a counterpart passes an empty name and 0, and its last column then prints 0.00 ms.
void row(const char* what, double ours, const char* peer_name, double peer)
{
    std::printf("%-44s %10.2f ms   %-28s %10.2f ms\n", what, ours, peer_name, peer);
}

void emoji_images()
{
    const QStringList all = emoji_in_order(load_emoji_groups());
    QElapsedTimer clock;
    double pool_ms = 0;
    double gap_ms = 0;
    {
        // The scope ends the watch and the pool's images before the clock restarts, so their
        // teardown is not charged to the single-thread figure.
        EmojiImages images;
        LoopWatch watch;
        clock.start();
        // The same 22 pixel font and 28 pixel square as the drawText loop below, so both sides
        // draw at one size.
        images.configure(22, 28, 1.0);
        images.request(all, false);
        // Holds only once no emoji has a null image, so pool_ms runs to the last image's arrival
        // and not just to the end of the request call.
        run_until([&] {
            return std::all_of(all.cbegin(), all.cend(), [&](const QString& e) { return !images.image(e).isNull(); });
        });
        pool_ms = clock.nsecsElapsed() / 1e6;
        gap_ms = watch.longest_ms();
    }
    // Font setup falls inside the single-thread time.
    clock.restart();
    QFont font;
    font.setFamilies(emoji_font_families());
    font.setPixelSize(22);
    for (const QString& emoji : all) {
        QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(image.rect(), Qt::AlignCenter, emoji);
    }
    const double single_ms = clock.nsecsElapsed() / 1e6;
    row("emoji images, all on the pool", pool_ms, "drawText on one thread", single_ms);
    row("  longest event-loop gap meanwhile", gap_ms, "", 0);

    EmojiPage page(*find_theme("light"));
    page.resize(450, 500);
    LoopWatch watch;
    clock.restart();
    page.show();
    // The emptiness check matters because all_of is true for an empty list, which would end the
    // wait before the grid has cells. Cells whose top lies beyond 500, the page's height, count as
    // done, since they are out of view and need no image yet.
    const auto filled = [&] {
        const QList<EmojiCell>& cells = page.grid()->cells();
        return !cells.isEmpty() && std::all_of(cells.cbegin(), cells.cend(), [&](const EmojiCell& cell) {
            return cell.rect.top() > 500 || !page.images()->image(cell.emoji).isNull();
        });
    };
    run_until(filled);
    row("emoji page, first paint to visible cells", clock.nsecsElapsed() / 1e6, "", 0);
    row("  longest event-loop gap meanwhile", watch.longest_ms(), "", 0);
}

void emoji_search()
{
    const QStringList all = emoji_in_order(load_emoji_groups());
    const QList<const EmojiNameTable*> tables{&emoji_name_table("zh"), &emoji_name_table("en")};
    const QString query = QStringLiteral("face smile");
    QElapsedTimer clock;
    double longest = 0;
    double total = 0;
    // Each round types the query one character at a time: "f", "fa" and so on up to all 10
    // characters. Twenty rounds make 200 searches, which is the divisor of the mean below.
    for (int round = 0; round < 20; ++round)
        for (int length = 1; length <= query.size(); ++length) {
            clock.restart();
            const QStringList found = filter_emoji(all, query.left(length), tables);
            const double ms = clock.nsecsElapsed() / 1e6;
            longest = std::max(longest, ms);
            total += ms;
            Q_UNUSED(found);
        }
    row("emoji search per keystroke, mean", total / (20 * query.size()), "longest", longest);
}

void preview(const QString& folder)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&photo);
    for (int i = 0; i < 60; ++i)
        painter.fillRect(QRect(i * 66, (i * 37) % 3000, 700, 500), QColor::fromHsv(i * 6 % 360, 160, 220));
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString path = folder + "/photo.jpg";
    photo.save(path, "JPEG", 90);

    QElapsedTimer clock;
    clock.start();
    // Opening the file is timed too, as the full decode below also opens it by path.
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QImage scaled = decode_scaled(&file, {400, 300});
    const double scaled_ms = clock.nsecsElapsed() / 1e6;
    clock.restart();
    const QImage full(path);
    const double full_ms = clock.nsecsElapsed() / 1e6;
    clock.restart();
    QProcess djpeg;
    // This figure covers starting the process and writing the .ppm as well as decoding. At 1/8 the
    // photo comes out at 500x375, near the 400x300 bounds asked of decode_scaled.
    djpeg.start("djpeg", {"-scale", "1/8", "-outfile", folder + "/photo.ppm", path});
    djpeg.waitForFinished();
    const double djpeg_ms = clock.nsecsElapsed() / 1e6;
    row("preview 4000x3000 JPEG, scaled decode", scaled_ms, "full decode", full_ms);
    row("", 0, "djpeg -scale 1/8", djpeg_ms);

    PreviewImageLoader loader(nullptr);
    PreviewImageRequest request;
    request.file_path = path;
    request.bounds = {400, 300};
    bool answered = false;
    QObject::connect(&loader, &PreviewImageSource::loaded, [&] { answered = true; });
    // The first request is untimed and leaves its result in the cache; the same request is then
    // repeated for the timed hit.
    loader.request(request);
    run_until([&] { return answered; });
    // Cleared before the second request, or the wait would end at once on the first answer.
    answered = false;
    clock.restart();
    loader.request(request);
    run_until([&] { return answered; });
    const double round_trip = clock.nsecsElapsed() / 1e6;
    clock.restart();
    QFile again(path);
    // front() needs a cache that is not empty, so this lookup has to follow the requests above.
    const QImage hit = loader.cache().find(loader.cache().keys().front());
    row("preview cache hit (lookup)", clock.nsecsElapsed() / 1e6, "request to answer on a hit", round_trip);
    Q_UNUSED(hit);
}

void pin_batch(const QString& folder)
{
    QStringList paths;
    for (int i = 0; i < 15; ++i) {
        QImage image(2400, 1600, QImage::Format_RGB32);
        // Hues run from 0 to 280 in steps of 20 and each image carries its number, so no two files
        // hold the same pixels and none can pass for a duplicate of another.
        image.fill(QColor::fromHsv(i * 20, 120, 200));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        paths << QStringLiteral("%1/pin%2.png").arg(folder).arg(i);
        image.save(paths.back());
    }
    velqa::PinManager* pins = velqa::PinManager::instance();
    // The first pin window of a process builds the shared parts of every pin (toolbar, menus):
    // made beforehand so that the figure is the batch's own.
    QImage warm(400, 300, QImage::Format_RGB32);
    warm.fill(Qt::gray);
    pin_image_at(warm, nullptr, QPoint(100, 100));
    // Waits for the warm-up pin to be counted before closing it, so that it cannot turn up during
    // a later measurement.
    run_until([&] { return pins->count() == 1; });
    pins->close_all();
    QElapsedTimer single;
    single.start();
    // The clock is already running, so the figure includes allocating and filling the image.
    QImage big(2400, 1600, QImage::Format_RGB32);
    big.fill(Qt::darkGray);
    pin_image_at(big, nullptr, QPoint(100, 100));
    row("one 2400x1600 pin window made (GUI thread)", single.nsecsElapsed() / 1e6, "", 0);
    pins->close_all();
    QCoreApplication::processEvents();
    // Read after the pending events are handled; the batch is complete at this count plus 15.
    const int before = pins->count();
    LoopWatch watch;
    QElapsedTimer clock;
    clock.start();
    pin_explorer_files(paths, QGuiApplication::primaryScreen()->geometry().center(), kExplorerTextBytes);
    run_until([&] { return pins->count() == before + 15; });
    row("15-image pin batch, all pinned", clock.nsecsElapsed() / 1e6, "longest event-loop gap", watch.longest_ms());
    // Each delivery first asks whether the same pixels are pinned already.
    QImage probe(2400, 1600, QImage::Format_RGB32);
    // Black matches none of the pins, whose fills have a brightness of 200, so the check finds no
    // match to stop at. The probe has their size, so size alone cannot rule them out.
    probe.fill(Qt::black);
    clock.restart();
    pins->find_image_pin(probe);
    row("  duplicate check against 15 open pins", clock.nsecsElapsed() / 1e6, "", 0);
    pins->close_all();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    // Settings live in the temporary folder, leaving the user's own untouched. The store is
    // declared after the folder and so destroyed first, writing its file while the folder still
    // exists.
    QSettings store(folder.filePath("settings.ini"), QSettings::IniFormat);
    // Handed over before the benchmarks run, so that whatever reads settings in them finds this
    // store.
    velqa::ToolSettingsManager::instance(&store);
    // The 13-character columns match the rows' 10-character number plus " ms".
    std::printf("%-44s %13s   %-28s %13s\n", "velqa", "", "peer", "");
    emoji_images();
    emoji_search();
    preview(folder.path());
    pin_batch(folder.path());
    return 0;
}
