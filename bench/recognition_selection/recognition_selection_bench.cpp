// What the text recognition window does per mouse move and keeps per undo step:
//  - over 2000 recognised blocks, the hit test under the pointer and the drag selection from a
//    fixed start to it, with the selected text and outlines (the 16 ms of one frame is the limit);
//  - the resident memory that 200 undo snapshots (text and source map) of a 50,000-character
//    text take in a real window, each edit in its own undo step.
//   recognition_selection_bench [moves]     (QT_QPA_PLATFORM=offscreen works)
#include "recognition/ocr_text_layout.h"
#include "recognition/recognition_controls.h"
#include "recognition/recognize_thread.h"
#include "recognition/text_recognition_window.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/text_edit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCursor>

#include <algorithm>
#include <cstdio>

using namespace velqa;

namespace {

OcrLine line_at(const QString& text, double left, double top)
{
    OcrLine l;
    l.text = text;
    const double right = left + 9 * double(text.size());
    l.polygon = {QPointF(left, top), QPointF(right, top), QPointF(right, top + 16), QPointF(left, top + 16)};
    return l;
}

// Blocks in 20 columns of 100 rows: a dense recognised page.
OcrResult page_of(int blocks, int chars_per_block)
{
    QList<OcrLine> lines;
    for (int i = 0; i < blocks; ++i) {
        const QString text = QStringLiteral("w%1 ").arg(i).leftJustified(chars_per_block, QLatin1Char('x'));
        lines << line_at(text, 10 + (i % 20) * (9.0 * chars_per_block + 20), 10 + (i / 20) * 22);
    }
    return OcrResult::success(lines, 0.1);
}

long resident_kib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void selection_per_move(int moves)
{
    OcrTextLayout layout = build_ocr_text_layout(page_of(2000, 12), QTransform());
    const QRectF bounds = layout.bounds;
    const QPointF from = bounds.topLeft() + QPointF(5, 5);
    double worst = 0, total = 0;
    std::size_t characters = 0;
    for (int i = 0; i < moves; ++i) {
        const QPointF to(bounds.left() + bounds.width() * (i % 97) / 97.0, bounds.top() + bounds.height() * i / moves);
        QElapsedTimer timer;
        timer.start();
        layout.text_block_at(to);
        layout.select_range(from, to, 5);
        characters += std::size_t(layout.selected_text().size());
        for (int b = 0; b < int(layout.blocks.size()); ++b)
            layout.selection_outline(b);
        const double ms = timer.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("blocks\tmoves\tmean_ms\tworst_ms\tlimit_ms\n2000\t%d\t%.3f\t%.3f\t16\n", moves, total / moves, worst);
    std::fprintf(stderr, "(%zu characters selected in all)\n", characters);
}

void snapshot_memory()
{
    QTemporaryDir dir;
    QSettings store(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    ToolSettingsManager::instance(&store);
    store.setValue(QStringLiteral("app/ocr_layout_mode"), QStringLiteral("multiline"));
    const OcrResult result = page_of(1000, 49); // 1000 lines of 49 characters and a line feed
    RecognizeThread::set_service(
        {[] { return true; }, [result](const QImage&, const std::atomic<bool>*) { return result; }, nullptr});
    auto* window = new TextRecognitionWindow(QImage(), nullptr, std::nullopt);
    while (window->status_icon()->state() == RecognitionStatusIcon::Running)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    const int length = int(window->editor()->toPlainText().size());
    const long before = resident_kib();
    // Each edit far from the previous one, so the document keeps it as its own undo step.
    for (int i = 0; i < 200; ++i) {
        QTextCursor cursor(window->editor()->document());
        cursor.setPosition((i * 7919) % length);
        cursor.insertText(QStringLiteral("e"));
        QApplication::processEvents();
    }
    const long after = resident_kib();
    std::printf("text_chars\tundo_steps\tsnapshots_mib\tlimit_mib\n%d\t%d\t%.1f\t100\n", length,
                window->editor()->document()->availableUndoSteps(), (after - before) / 1024.0);
    delete window;
    RecognizeThread::set_service({});
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int moves = argc > 1 ? std::max(1, atoi(argv[1])) : 500;
    selection_per_move(moves);
    snapshot_memory();
    return 0;
}
