#pragma once
// One page of a review gallery: a heading, then each picture under its title, on the current
// theme's window colour. Pictures are laid out at their logical size (device pixels over ratio).

#include <QImage>
#include <QList>
#include <QString>

namespace velqa::test {

struct GalleryShot {
    QString title;
    QImage image;
};

QImage compose_gallery_page(const QString& heading, const QList<GalleryShot>& shots);

} // namespace velqa::test
