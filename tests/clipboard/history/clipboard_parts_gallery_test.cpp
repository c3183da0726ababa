// Pictures of the history window's emoji page, group bar (with its overflow menu) and selection
// bar in the light and dark clipboard themes at 100 % and 150 %, written to VELQA_PICTURE_DIR.
#include "clipboard/emoji/emoji_images.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/gallery_page.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QAction>
#include <QBoxLayout>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>

using namespace velqa::clipboard;
using velqa::test::GalleryShot;
using velqa::test::wait_until;

namespace {

class PartsGallery : public velqa::test::ManagerTest {};

QImage emoji_page_picture(const Theme& theme, const QString& search)
{
    EmojiPage page(theme);
    page.set_recent({"😀", "👍", "🎉", "❤️", "🔥", "✅", "🙏", "😂", "🤔"});
    page.resize(velqa::ui_px(450), velqa::ui_px(420));
    page.show();
    page.set_search_text(search);
    const auto loaded = [&] {
        const QList<EmojiCell>& cells = page.grid()->cells();
        return std::all_of(cells.cbegin(), cells.cend(), [&](const EmojiCell& cell) {
            return cell.rect.top() > velqa::ui_px(420) || !page.images()->image(cell.emoji).isNull();
        });
    };
    page.grid()->update();
    wait_until([&] {
        page.grid()->repaint();
        return loaded();
    });
    // The page is see-through over the window's own background.
    QImage picture(page.size() * page.devicePixelRatioF(), QImage::Format_ARGB32);
    picture.setDevicePixelRatio(page.devicePixelRatioF());
    picture.fill(QColor(theme.colors.background));
    QPainter painter(&picture);
    page.render(&painter);
    return picture;
}

std::pair<QImage, QImage> group_bar_pictures(ClipboardController* controller, const Theme& theme)
{
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* content = new QWidget(&host);
    row->addWidget(content, 1);
    auto* bar = new GroupBar(controller, theme, "top", &host);
    bar->setStyleSheet(bar_style(theme, 0).replace("border-top:", "border-bottom:"));
    bar->set_host_layouts(row, content, column);
    host.resize(velqa::ui_px(340), velqa::ui_px(60));
    host.show();
    wait_until([&] { return bar->width() == velqa::ui_px(340); });
    bar->refresh();
    controller->pages().set_current_group(controller->edits().groups().at(1).id);
    bar->refresh();
    // New buttons show on the next turn of the event loop.
    wait_until([&] { return !bar->group_buttons().isEmpty() && bar->group_buttons().back()->isVisible(); });
    const QImage strip = bar->grab().toImage();
    QMenu menu;
    menu.setStyleSheet(menu_style(theme));
    menu.addActions(bar->build_overflow_actions(&menu));
    menu.popup(bar->mapToGlobal(QPoint(0, bar->height())));
    wait_until([&] { return menu.isVisible(); });
    const QImage overflow = menu.grab().toImage();
    menu.hide();
    return {strip, overflow};
}

TEST_F(PartsGallery, EmojiPageGroupBarAndSelectionBar)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    const QStringList names = {"Work", "Links", "Code", "Travel", "Recipes", "Music", "Archive"};
    const QStringList icons = {"💼", "🔗", "💻", "✈️", "🍜", "🎵", "🗄️"};
    for (int i = 0; i < names.size(); ++i)
        manager().create_group(names[i], std::nullopt, icons[i], 0, std::nullopt);
    ClipboardController controller(&manager());
    for (int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        QList<GalleryShot> shots;
        for (const char* id : {"light", "dark"}) {
            const Theme theme = *find_theme(id);
            shots.push_back({QStringLiteral("Emoji page, %1").arg(id), emoji_page_picture(theme, {})});
            shots.push_back({QStringLiteral("Emoji search \"cat\", %1").arg(id), emoji_page_picture(theme, "cat")});
            shots.push_back(
                {QStringLiteral("Emoji search without result, %1").arg(id), emoji_page_picture(theme, "zzzz")});
            const auto [strip, overflow] = group_bar_pictures(&controller, theme);
            shots.push_back({QStringLiteral("Group bar, %1").arg(id), strip});
            shots.push_back({QStringLiteral("Group bar overflow menu, %1").arg(id), overflow});
            SelectionBar bar;
            bar.apply_theme(theme);
            bar.set_count(3);
            bar.resize(velqa::ui_px(420), bar.height());
            bar.show();
            shots.push_back({QStringLiteral("Selection bar, %1").arg(id), bar.grab().toImage()});
        }
        const QImage page =
            velqa::test::compose_gallery_page(QStringLiteral("Clipboard window parts, %1 %").arg(percent), shots);
        EXPECT_TRUE(page.save(
            QStringLiteral("%1/clipboard_window_parts_%2.png").arg(QString::fromLocal8Bit(folder)).arg(percent)));
    }
}

} // namespace
