// ocr_bench images <dir>
//     Renders the benchmark screenshots (1920×1080 and 3840×2160, mixed Chinese and English on
//     light backgrounds) as <name>.png with their known texts as <name>.txt, one line a line.
// ocr_bench ours <runtime> <det> <rec> <dict> <image> <repeats>
//     Recognises the image repeats times after one warm-up run and prints one JSON line: the median
//     wall time of a recognition, the median time spent inside the sessions' runs, and the text.
#include "engine_json.hpp"
#include "engine_state.h"
#include "ocr_pipeline.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const char* const kSentences[] = {
    "季度报告：本季度营业收入同比增长百分之十二",       "The quarterly revenue grew by 12 percent year over year",
    "会议时间改为下周三下午三点，地点在三楼会议室",     "Please send the final draft before Friday noon",
    "新版本修复了截图保存失败和剪贴板无法粘贴的问题",   "Settings are stored in the user profile folder",
    "用户可以通过快捷键快速截取屏幕上的任意区域",       "Download size: 48 MB, estimated time 2 minutes",
    "数据备份每天凌晨两点自动执行，保留最近七天的记录", "Error 404: the requested page could not be found",
    "订单编号 20240318 已发货，预计三天内送达",         "Open the file menu and choose Export as PDF",
    "请在表格中填写姓名、电话和电子邮箱地址",           "The meeting notes are shared in the team folder",
    "系统检测到新的更新，是否立即重启以完成安装",       "Total: 1,280 items processed in 3.5 seconds",
    "图像识别结果可以直接复制到剪贴板或者翻译",         "Version 2.4.1 released on March 18, 2024",
    "北京上海广州深圳杭州成都武汉南京西安重庆",         "Click Save to keep your changes or Cancel to discard",
};

struct Layout {
    const char* name;
    int width, height;
    int pixel_size;
    int columns;
};
constexpr Layout kLayouts[] = {
    {"screen_1920x1080", 1920, 1080, 22, 1},
    {"screen_3840x2160", 3840, 2160, 40, 1},
};

int make_images(const QString& dir)
{
    QDir().mkpath(dir);
    for (const Layout& layout : kLayouts) {
        QImage image(layout.width, layout.height, QImage::Format_RGB888);
        image.fill(QColor(250, 250, 247));
        QPainter painter(&image);
        QFont font("Noto Sans CJK SC");
        font.setPixelSize(layout.pixel_size);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        const QFontMetrics metrics(font);
        const int margin = layout.pixel_size * 2;
        const int column_width = (layout.width - margin * (layout.columns + 1)) / layout.columns;
        const int step = metrics.height() * 2;
        QStringList truth;
        int sentence = 0;
        // One line a row, so that every engine agrees on the reading order the known text follows.
        for (int column = 0; column < layout.columns; ++column) {
            const int x = margin + column * (column_width + margin);
            for (int y = margin + metrics.ascent(); y + metrics.descent() < layout.height - margin; y += step) {
                const QString text = QString::fromUtf8(kSentences[sentence++ % std::size(kSentences)]);
                painter.drawText(x, y, metrics.elidedText(text, Qt::ElideNone, column_width));
                truth << text;
            }
        }
        painter.end();
        image.save(dir + "/" + layout.name + ".png");
        QFile file(dir + "/" + layout.name + ".txt");
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(truth.join('\n').toUtf8() + '\n');
    }
    return 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int run_ours(const QStringList& args)
{
    using namespace velqa::ocr;
    using clock = std::chrono::steady_clock;
    OrtRuntime::load(args[0].toStdString());
    EngineState engine = ppocr_create_engine(args[1].toStdString(), args[2].toStdString(), args[3].toStdString());
    const QImage image = QImage(args[4]).convertToFormat(QImage::Format_RGB888);
    const int repeats = std::max(1, args[5].toInt());
    std::vector<double> wall, inference;
    std::string text;
    for (int i = 0; i <= repeats; ++i) {
        const auto before = engine.det->run_time() + engine.rec->run_time();
        const auto started = clock::now();
        auto lines = ppocr_detect_and_recognize(engine, image.constBits(), static_cast<size_t>(image.sizeInBytes()),
                                                static_cast<size_t>(image.width()), static_cast<size_t>(image.height()),
                                                static_cast<size_t>(image.bytesPerLine()), {});
        release_arena_memory(engine);
        const double ms = std::chrono::duration<double, std::milli>(clock::now() - started).count();
        const double run_ms =
            std::chrono::duration<double, std::milli>(engine.det->run_time() + engine.rec->run_time() - before).count();
        if (i == 0) { // warm-up
            text.clear();
            for (const auto& line : *lines)
                text += line.text + "\n";
            continue;
        }
        wall.push_back(ms);
        inference.push_back(run_ms);
    }
    velqa::engine::JsonWriter out;
    out.begin_object()
        .key("wall_us")
        .value(static_cast<int64_t>(median(wall) * 1000))
        .key("infer_us")
        .value(static_cast<int64_t>(median(inference) * 1000))
        .key("text")
        .value(text)
        .end_object();
    std::printf("%s\n", out.str().c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == "images")
        return make_images(args[1]);
    if (args.size() == 7 && args[0] == "ours")
        return run_ours(args.mid(1));
    std::fprintf(stderr, "usage: ocr_bench images <dir> | ours <runtime> <det> <rec> <dict> <image> <repeats>\n");
    return 2;
}
