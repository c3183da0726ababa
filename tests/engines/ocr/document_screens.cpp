/*
 * Draws the screens from a fixed list of sentences and records each sentence as it is drawn, so
 * image and known text come from the same loop. The OCR results test compares readings of these
 * screens with a recorded file, so a change to sentences, sizes, colours or spacing makes that
 * record out of date.
 */
#include "document_screens.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <iterator>

namespace velqa::test {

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
    // Also sets the margin, which is twice this size: 44 pixels for the smaller screen and 80 for
    // the larger.
    int pixel_size;
    int columns;
};
constexpr Layout kLayouts[] = {
    {"screen_1920x1080", 1920, 1080, 22, 1},
    {"screen_3840x2160", 3840, 2160, 40, 1},
};

DocumentScreen render(const Layout& layout)
{
    DocumentScreen screen{layout.name, QImage(layout.width, layout.height, QImage::Format_RGB888), {}};
    screen.image.fill(QColor(250, 250, 247));
    QPainter painter(&screen.image);
    // If this family is not installed, Qt substitutes another, and the line spacing and number of
    // lines may change with it.
    QFont font("Noto Sans CJK SC");
    font.setPixelSize(layout.pixel_size);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    const QFontMetrics metrics(font);
    const int margin = layout.pixel_size * 2;
    const int column_width = (layout.width - margin * (layout.columns + 1)) / layout.columns;
    const int step = metrics.height() * 2;
    int sentence = 0;
    // One line a row, so that every engine agrees on the reading order the known text follows.
    for (int column = 0; column < layout.columns; ++column) {
        const int x = margin + column * (column_width + margin);
        // y is the baseline, so the ascent is added for the first line, and the descent must still
        // end above the bottom margin.
        for (int y = margin + metrics.ascent(); y + metrics.descent() < layout.height - margin; y += step) {
            // The counter runs on across columns and wraps at the end of the list, so a tall
            // screen repeats sentences.
            const QString text = QString::fromUtf8(kSentences[sentence++ % std::size(kSentences)]);
            // ElideNone returns the text whole, so the column width cuts nothing and the recorded
            // sentence is what was drawn; sentences must fit the column by themselves.
            painter.drawText(x, y, metrics.elidedText(text, Qt::ElideNone, column_width));
            screen.truth << text;
        }
    }
    return screen;
}

} // namespace

std::vector<DocumentScreen> render_document_screens()
{
    std::vector<DocumentScreen> screens;
    for (const Layout& layout : kLayouts)
        screens.push_back(render(layout));
    return screens;
}

} // namespace velqa::test
