#include "tests/support/gallery_page.h"

#include "ui/color_text.h"
#include "ui/ui_theme_manager.h"

#include <QPainter>

#include <algorithm>

namespace velqa::test {

namespace {

QSize logical_size(const QImage& image)
{
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

} // namespace

QImage compose_gallery_page(const QString& heading, const QList<GalleryShot>& shots)
{
    const int pad = 24;
    int width = 0;
    int height = pad * 2 + 30;
    for (const GalleryShot& shot : shots) {
        width = std::max(width, logical_size(shot.image).width());
        height += logical_size(shot.image).height() + 30 + pad;
    }
    QImage page(width + 2 * pad, height, QImage::Format_ARGB32_Premultiplied);
    page.fill(parse_color(theme_tokens().window_background));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(parse_color(theme_tokens().text_primary));
    painter.drawText(pad, pad + 16, heading);
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    int y = pad + 30;
    for (const GalleryShot& shot : shots) {
        painter.setPen(parse_color(theme_tokens().text_secondary));
        painter.drawText(pad, y + 18, shot.title);
        y += 26;
        painter.drawImage(QPoint(pad, y), shot.image);
        y += logical_size(shot.image).height() + pad;
    }
    return page;
}

} // namespace velqa::test
