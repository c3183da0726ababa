#include "ui/svg_icons.h"

#include "core/logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include <memory>

namespace velqa {
namespace {

constexpr int kStandardSizes[] = {16, 24, 32, 48, 64, 128};

bool is_standard_size(int size)
{
    for (int s : kStandardSizes)
        if (s == size)
            return true;
    return false;
}

int effective_hint(int fixed_size, int size_hint)
{
    return (fixed_size <= 0 && is_standard_size(size_hint)) ? size_hint : 0;
}

QHash<QString, QIcon>& icon_cache()
{
    static QHash<QString, QIcon> cache;
    return cache;
}

QHash<QString, QByteArray>& svg_data_cache()
{
    static QHash<QString, QByteArray> cache;
    return cache;
}

std::unique_ptr<QSvgRenderer> load_renderer(const QString& path)
{
    auto& data = svg_data_cache();
    if (path.isEmpty())
        return nullptr;
    auto cached = data.constFind(path);
    if (cached == data.constEnd()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        cached = data.insert(path, file.readAll());
    }
    auto renderer = std::make_unique<QSvgRenderer>(*cached);
    if (!renderer->isValid())
        return nullptr;
    return renderer;
}

// The icons stay in the cache for the life of the process, and an image keeps the paint engine
// that drew it (with the rasterizer's scratch buffers, often larger than the icon) for as long as
// it lives: the cache gets a copy without one.
QPixmap render(QSvgRenderer& renderer, const QSize& size)
{
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPixmap pixmap = QPixmap::fromImage(drawn.copy());
    pixmap.setDevicePixelRatio(1.0);
    return pixmap;
}

QIcon render_icon(const QString& path, int fixed_size, int hint)
{
    const auto renderer = load_renderer(path);
    if (!renderer)
        return {};
    QIcon icon;
    if (fixed_size >= 1) {
        icon.addPixmap(render(*renderer, QSize(fixed_size, fixed_size)), QIcon::Normal, QIcon::Off);
        return icon;
    }
    QSize natural = renderer->defaultSize();
    if (natural.width() < 1 || natural.height() < 1)
        natural = QSize(64, 64);
    QList<int> sizes(std::begin(kStandardSizes), std::end(kStandardSizes));
    if (hint > 0)
        sizes.append(hint);
    QList<QSize> rendered;
    for (int s : sizes) {
        const QSize scaled = natural.scaled(s, s, Qt::KeepAspectRatio);
        if (scaled.isEmpty() || rendered.contains(scaled))
            continue;
        rendered.append(scaled);
        icon.addPixmap(render(*renderer, scaled), QIcon::Normal, QIcon::Off);
    }
    return icon;
}

} // namespace

QString resource_path(const QString& relative)
{
    // Callers write Windows separators; a backslash is never part of a resource name here.
    QString path = QDir::fromNativeSeparators(relative);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString resource = QStringLiteral(":/") + path;
    if (QFile::exists(resource))
        return resource;
    return QDir(QCoreApplication::applicationDirPath()).filePath(path);
}

QString svg_path(const QString& name)
{
    return resource_path(QStringLiteral("svg/") + name);
}

QString svg_icon_cache_key(const QString& path, int fixed_size, int size_hint)
{
    return QStringLiteral("%1|%2|%3").arg(path).arg(fixed_size).arg(effective_hint(fixed_size, size_hint));
}

QIcon load_svg_icon(const QString& path, int fixed_size, int size_hint)
{
    const int hint = effective_hint(fixed_size, size_hint);
    const QString key = svg_icon_cache_key(path, fixed_size, hint);
    auto& cache = icon_cache();
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    QIcon icon = render_icon(path, fixed_size, hint);
    if (icon.isNull()) {
        log_warning({"图标渲染失败，本次返回空图标: {svg_path}", {{"svg_path", path}}}, "Resource");
        return {};
    }
    cache.insert(key, icon);
    return icon;
}

QIcon svg_icon(const QString& name, int fixed_size)
{
    return load_svg_icon(svg_path(name), fixed_size, 0);
}

} // namespace velqa
