// Every icon of the program's toolbars and panels stays readable in the light and the dark
// theme: each shown, enabled button's icon, drawn as the button draws it, is compared with the
// card around it by the mean luminance of the icon's drawn pixels (contrast at least 3:1). The
// toolbars of every subsystem are linked together, as in the program, so that an icon another
// subsystem ships under the same resource name shows up here.
#include "../canvas/canvas_test_support.h"
#include "../ui/memory_kit_settings.h"

#include "gif/playback_toolbar.h"
#include "gif/record_toolbar.h"
#include "longshot/floating_toolbar.h"
#include "tests/support/test_env.h"
#include "toolbar/panel_helpers.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_more.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa::test {
namespace {

constexpr double kMinimumContrast = 3.0;

double channel(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(QColor c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The luminance of an icon's drawn pixels: their alpha-weighted mean, spread and the lightest
// and darkest tenth; empty when nothing is drawn.
struct Ink {
    double mean = 0;
    double spread = 0;
    double dark = 0;
    double light = 0;
};

std::optional<Ink> drawn_ink(const QImage& icon)
{
    const QImage image = icon.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::pair<double, double>> drawn; // luminance, alpha
    double sum = 0;
    double weight = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 16)
                continue;
            drawn.emplace_back(luminance(c), c.alphaF());
            sum += c.alphaF() * drawn.back().first;
            weight += c.alphaF();
        }
    if (weight <= 0)
        return std::nullopt;
    Ink ink;
    ink.mean = sum / weight;
    double square = 0;
    for (const auto& [l, a] : drawn)
        square += a * (l - ink.mean) * (l - ink.mean);
    ink.spread = std::sqrt(square / weight);
    std::sort(drawn.begin(), drawn.end());
    ink.dark = drawn[drawn.size() / 10].first;
    ink.light = drawn[drawn.size() - 1 - drawn.size() / 10].first;
    return ink;
}

// A glyph in one or two inks is read by its mean ink; a picture (a preview of an effect) by the
// part of it that stands out most.
double readability(const Ink& ink, double card)
{
    if (ink.spread <= 0.15)
        return contrast(ink.mean, card);
    return std::max(contrast(ink.dark, card), contrast(ink.light, card));
}

// The card's luminance: the median of the mostly opaque pixels of the button's area outside its
// icon, in the surface's picture.
double card_luminance(const QImage& surface, const QRect& button, const QRect& icon)
{
    std::vector<double> values;
    const QRect area = button.adjusted(-2, -2, 2, 2).intersected(surface.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (icon.contains(x, y))
                continue;
            const QColor c = QColor::fromRgba(surface.pixel(x, y));
            if (c.alpha() >= 128)
                values.push_back(luminance(c));
        }
    if (values.empty())
        return -1;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

struct Surface {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    const char* picture = nullptr; // the review picture's name, when it gets one
};

// The toolbar as the program shows it, every subsystem's icons linked in, for review.
void save_review_picture(QWidget* widget, const QString& name)
{
    QWidget* toolbar = widget->findChild<Toolbar*>();
    if (!toolbar)
        return;
    const QString folder = binary_dir() + QStringLiteral("/gallery");
    QDir().mkpath(folder);
    QImage picture(toolbar->size() * widget->devicePixelRatioF() + QSize(40, 40), QImage::Format_ARGB32);
    picture.fill(panel_theme_dark() ? QColor(0x20, 0x20, 0x20) : QColor(0xf3, 0xf3, 0xf3));
    QPainter painter(&picture);
    painter.drawImage(20, 20, toolbar->grab().toImage());
    painter.end();
    picture.save(folder + QLatin1Char('/') + name);
}

std::unique_ptr<QWidget> editor_toolbar_with_panel(const char* tool)
{
    auto host = std::make_unique<QWidget>();
    host->resize(1600, 400);
    auto* toolbar = new Toolbar(host.get(), &screenshot_toolbar_definition());
    toolbar->move(0, 0);
    toolbar->adjustSize();
    if (tool && QLatin1String(tool) == QLatin1String("more")) {
        toolbar->more().show_more_popup();
    } else if (tool) {
        toolbar->set_current_tool(QString::fromLatin1(tool), false);
        if (QWidget* panel = toolbar->panels().ensure_settings_panel(QString::fromLatin1(tool))) {
            panel->move(0, toolbar->height() + 10);
            panel->adjustSize();
            panel->show();
        }
    }
    return host;
}

std::unique_ptr<QWidget> toolbar_of(const ToolbarLayoutDefinition& definition)
{
    auto host = std::make_unique<QWidget>();
    host->resize(1600, 200);
    auto* toolbar = new Toolbar(host.get(), &definition);
    toolbar->adjustSize();
    return host;
}

const Surface kSurfaces[] = {
    {"capture editor toolbar", [] { return editor_toolbar_with_panel(nullptr); }, "editor_toolbar"},
    {"more popup", [] { return editor_toolbar_with_panel("more"); }},
    {"pen panel", [] { return editor_toolbar_with_panel("pen"); }},
    {"rect panel", [] { return editor_toolbar_with_panel("rect"); }},
    {"arrow panel", [] { return editor_toolbar_with_panel("arrow"); }},
    {"number panel", [] { return editor_toolbar_with_panel("number"); }},
    {"text panel", [] { return editor_toolbar_with_panel("text"); }},
    {"mosaic panel", [] { return editor_toolbar_with_panel("mosaic"); }},
    {"watermark panel", [] { return editor_toolbar_with_panel("watermark"); }},
    {"pin toolbar", [] { return toolbar_of(pin_toolbar_definition()); }},
    {"screen annotation toolbar", [] { return toolbar_of(annotation_toolbar_definition()); }},
    {"scrolling capture toolbar", [] { return std::unique_ptr<QWidget>(new FloatingToolbar(nullptr)); }},
    {"GIF record toolbar", [] { return std::unique_ptr<QWidget>(new RecordToolbar(nullptr)); }},
    {"GIF playback toolbar", [] { return std::unique_ptr<QWidget>(new PlaybackToolbar(nullptr)); }},
};

class IconContrast : public ::testing::TestWithParam<const char*> {
  protected:
    static void SetUpTestSuite()
    {
        Toolbar::set_settings_manager(settings_store());
        UIThemeManager::instance()->init(&kit_settings(), qApp);
    }
    static MemoryKitSettings& kit_settings()
    {
        static MemoryKitSettings settings;
        return settings;
    }
};

TEST_P(IconContrast, EveryShownIconStandsOutFromItsCard)
{
    UIThemeManager::instance()->set_mode(QString::fromLatin1(GetParam()), false);
    for (int percent : {100, 150}) {
        UIScaleManager::instance()->set_percent(percent);
        for (const Surface& surface : kSurfaces) {
            SCOPED_TRACE(std::string(surface.name) + " at " + std::to_string(percent) + " %");
            std::unique_ptr<QWidget> widget = surface.make();
            widget->show();
            QApplication::processEvents();
            const QImage picture = widget->grab().toImage();
            if (surface.picture)
                save_review_picture(widget.get(),
                                    QStringLiteral("%1_%2_%3.png")
                                        .arg(QString::fromLatin1(surface.picture), QString::fromLatin1(GetParam()))
                                        .arg(percent));
            const qreal ratio = picture.devicePixelRatio();
            int checked = 0;
            for (QAbstractButton* button : widget->findChildren<QAbstractButton*>()) {
                if (button->icon().isNull() || !button->isVisibleTo(widget.get()) || !button->isEnabled())
                    continue;
                const QSize size = button->iconSize();
                const QRect on_surface(button->mapTo(widget.get(), QPoint(0, 0)) * ratio, button->size() * ratio);
                const QRect icon_area(on_surface.center() - QPoint(size.width(), size.height()) * ratio / 2,
                                      size * ratio);
                const QImage icon = button->icon().pixmap(size, ratio).toImage();
                const std::optional<Ink> ink = drawn_ink(icon);
                const double card = card_luminance(picture, on_surface, icon_area);
                if (!ink || card < 0)
                    continue;
                ++checked;
                EXPECT_GE(readability(*ink, card), kMinimumContrast)
                    << "button \"" << button->toolTip().toStdString() << "\": icon luminance " << ink->mean
                    << " (spread " << ink->spread << ") on a card of " << card;
            }
            EXPECT_GT(checked, 0) << "no icon was measured";
        }
    }
    UIScaleManager::instance()->set_percent(100);
}

INSTANTIATE_TEST_SUITE_P(Themes, IconContrast, ::testing::Values("light", "dark"));

// Icons are addressed by name under ":/"; two subsystems that ship a file under the same name
// would give one of them the other's picture (the one registered last wins).
TEST(IconResources, EachEmbeddedIconIsTheFileItsSubsystemShips)
{
    const QString root = source_dir() + QStringLiteral("/resources/");
    QDirIterator files(root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    int compared = 0;
    while (files.hasNext()) {
        const QString file = files.next();
        const QString relative = file.mid(root.size());
        const QString subsystem = relative.section(QLatin1Char('/'), 0, 0);
        const QString inside = relative.section(QLatin1Char('/'), 1);
        // Each subsystem's icons sit at ":/<path>" or under its own folder ":/<subsystem>/<path>".
        QString embedded = QStringLiteral(":/") + subsystem + QLatin1Char('/') + inside;
        if (!QFile::exists(embedded))
            embedded = QStringLiteral(":/") + inside;
        if (!QFile::exists(embedded))
            continue; // not linked into this test
        QFile shipped(file);
        QFile loaded(embedded);
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly) && loaded.open(QIODevice::ReadOnly));
        EXPECT_EQ(loaded.readAll(), shipped.readAll()) << relative.toStdString() << " is shown as another file";
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

} // namespace
} // namespace velqa::test
