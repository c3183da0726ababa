// How the history window's texts stand out from what they are drawn on, read off the pixels the X
// server shows: every tool tip of the window and of its emoji page, the group bar's menu with the
// first group's disabled "Move Up", and the "Delete Group" confirmation the bar opens, in the light
// and the dark theme at 100 % and 150 %. With VELQA_PICTURE_DIR set, the grabs are written there.
#include "clipboard/emoji/emoji_catalogue.h"
#include "clipboard/emoji/emoji_category_strip.h"
#include "clipboard/emoji/emoji_grid.h"
#include "clipboard/emoji/emoji_images.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/history/selection_manager.h"
#include "clipboard/theme/theme_manager.h"
#include "core/global_constants.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/painted.h"
#include "tests/support/placed.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_dialog.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "ui/widget_helpers.h"
#include "wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaEnum>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace velqa::clipboard;
using velqa::test::wait_until;

// What the X server shows in a rectangle of the desktop.
QImage contrast_screen_pixels(const QRect& global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The contrast of a text with its ground, read off a picture of the two: the ground is the
// picture's commonest colour, the text's ink the colour that stands out most from it among the
// five pixels that stand out most, so that a lone stray pixel does not count.
double text_contrast(const QImage& picture)
{
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) & RGB_MASK];
    if (counts.empty())
        return 1;
    const QColor ground(std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                        })->first);
    std::vector<double> ratios;
    for (const auto& [colour, count] : counts)
        ratios.insert(ratios.end(), std::min(count, 5), velqa::contrast_ratio(QColor(colour), ground));
    std::sort(ratios.begin(), ratios.end(), std::greater<>());
    return ratios[std::min<std::size_t>(4, ratios.size() - 1)];
}

// Until the window is placed as the server has it, or after five seconds, which leaves the
// measure to say what it saw.
bool still_being_placed(QWidget* window, QElapsedTimer& since)
{
    if (!since.isValid())
        since.start();
    return !velqa::test::placed_as_on_server(window) && since.elapsed() < 5000;
}

// What the screen shows of a widget once it has painted at its size and the compositor has put
// that paint on the screen: a popup that is still being mapped or painted is not measured half
// drawn.
QImage presented(QWidget* widget, const std::function<QRect()>& where)
{
    velqa::test::wait_presented(widget);
    return contrast_screen_pixels(where());
}

QWidget* shown_tool_tip()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

struct Look {
    const char* theme;
    int percent;
};

class HistoryContrast : public velqa::test::ManagerTest, public ::testing::WithParamInterface<Look> {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        velqa::ToolSettingsManager* settings = world().settings;
        settings->set_value(QStringLiteral("clipboard_emoji_strip_open"), true);
        settings->store_value(QStringLiteral("clipboard/emoji_recent"), QStringList{});
        settings->set_value(QStringLiteral("clipboard_open_position"), QStringLiteral("previous"));
        QSettings geometry(settings->store()->fileName(), QSettings::IniFormat);
        geometry.setValue(QStringLiteral("clipboard_window/window/x"), 200);
        geometry.setValue(QStringLiteral("clipboard_window/window/y"), 100);
        for (const char* name : {"Work", "Notes"})
            ASSERT_TRUE(
                manager().create_group(QString::fromLatin1(name), std::nullopt, QStringLiteral("📁"), 0, std::nullopt));
        first_item = add(QStringLiteral("a text to copy"));
        second_item = add(QStringLiteral("another text"));
        velqa::UIThemeManager::instance()->set_mode(QString::fromLatin1(GetParam().theme), false);
        ThemeManager::instance()->set_theme(QString::fromLatin1(GetParam().theme));
        velqa::UIScaleManager::instance()->set_percent(GetParam().percent);
        velqa::DialogScaleManager::instance()->set_percent(GetParam().percent);
        window = std::make_unique<ClipboardWindow>();
        window->show();
        // Active before any tip shows: the activation arriving later would close the tip at once.
        window->activateWindow();
        ASSERT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isActive(); }));
        ASSERT_TRUE(wait_until([&] { return window->parts()->group_bar()->group_buttons().size() == 2; }));
    }

    void TearDown() override
    {
        QToolTip::hideText();
        window.reset();
        velqa::UIScaleManager::instance()->set_percent(100);
        velqa::DialogScaleManager::instance()->set_percent(100);
        velqa::UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
        ThemeManager::instance()->set_theme(QStringLiteral("light"));
        world().settings->set_value(QStringLiteral("clipboard_open_position"), QStringLiteral("cursor"));
        ManagerTest::TearDown();
    }

    std::string look() const { return std::string(GetParam().theme) + "_" + std::to_string(GetParam().percent); }

    // Kept under VELQA_PICTURE_DIR, for a reviewer's eyes.
    void keep(const QString& name, const QImage& picture) const
    {
        const QString folder = qEnvironmentVariable("VELQA_PICTURE_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        picture.save(QDir(folder).filePath(
            QStringLiteral("history_contrast_%1_%2.png").arg(QString::fromStdString(look()), name)));
    }

    // The tool tip a widget shows for a point of it, as the pointer resting there asks for it;
    // its contrast inside its border.
    double tool_tip_contrast(QWidget* widget, QPoint local, const QString& expected, const QString& name)
    {
        QToolTip::hideText();
        wait_until([] { return !shown_tool_tip(); });
        QWidget* tip = nullptr;
        EXPECT_TRUE(wait_until([&] {
            // Asked again while none shows, as the resting pointer asks again once a tip closed.
            if (!shown_tool_tip()) {
                QHelpEvent help(QEvent::ToolTip, local, widget->mapToGlobal(local));
                QApplication::sendEvent(widget, &help);
            }
            tip = shown_tool_tip();
            const auto* label = qobject_cast<QLabel*>(tip);
            return label && label->text() == expected && tip->windowHandle() && tip->windowHandle()->isExposed();
        })) << "no tool tip \""
            << expected.toStdString() << "\"; shown: "
            << (qobject_cast<QLabel*>(tip) ? qobject_cast<QLabel*>(tip)->text().toStdString() : std::string("none"));
        if (!tip)
            return 0;
        const QImage picture = presented(tip, [tip] { return tip->geometry().adjusted(2, 2, -2, -2); });
        keep(QStringLiteral("tip_") + name, picture);
        return text_contrast(picture);
    }

    void expect_readable_tool_tip(QWidget* widget, QPoint local, const QString& expected, const QString& name)
    {
        EXPECT_GE(tool_tip_contrast(widget, local, expected, name), 4.5)
            << "the tool tip \"" << expected.toStdString() << "\"";
    }

    qint64 first_item = 0;
    qint64 second_item = 0;
    std::unique_ptr<ClipboardWindow> window;
};

// Every tool tip of the window's widgets, with the filter row open and two rows marked for the
// selection bar, then of the emoji page's toggle, emoji and tabs.
TEST_P(HistoryContrast, EveryToolTipReadsOnItsGround)
{
    HistorySearchRow* search = window->search();
    search->set_filters_open(true);
    window->selection()->toggle_mark(first_item);
    window->selection()->toggle_mark(second_item);
    ASSERT_TRUE(wait_until([&] { return window->parts()->selection_bar()->isVisible(); }));
    QStringList tips;
    // Guarded: the group bar replaces its buttons at a refresh, which a wait lets run.
    QList<QPointer<QWidget>> widgets;
    for (QWidget* widget : window->findChildren<QWidget*>())
        widgets << widget;
    for (QWidget* widget : widgets) {
        if (!widget || !widget->isVisible() || widget->toolTip().isEmpty())
            continue;
        SCOPED_TRACE(widget->toolTip().toStdString());
        tips << widget->toolTip();
        expect_readable_tool_tip(widget, widget->rect().center(), widget->toolTip(), QString::number(tips.size()));
    }
    for (const char* tip : {"Close", "Clipboard History", "New Group", "Work", "Emoji", "Filter Type", "Start date",
                            "Apply time filter", "Close filters"})
        EXPECT_TRUE(tips.contains(QString::fromUtf8(tip))) << "no tool tip \"" << tip << "\" was measured";

    search->emoji_toggle()->click();
    ASSERT_TRUE(wait_until([&] { return window->parts()->emoji_mode(); }));
    expect_readable_tool_tip(search->filter_toggle(), search->filter_toggle()->rect().center(),
                             search->filter_toggle()->toolTip(), QStringLiteral("categories"));
    EmojiPage* page = window->parts()->emoji_page();
    EmojiGrid* grid = page->grid();
    ASSERT_TRUE(wait_until([&] { return !grid->cells().isEmpty(); }));
    const EmojiCell& cell = grid->cells().front();
    expect_readable_tool_tip(grid, cell.rect.center(),
                             emoji_display_name(emoji_name_table(velqa::current_language_code()), cell.emoji),
                             QStringLiteral("emoji"));
    EmojiCategoryStrip* strip = page->strip();
    expect_readable_tool_tip(strip, strip->tab_rect(1).center(), strip->labels().value(1), QStringLiteral("tab"));
}

// The events a menu received, by type, to say why one closed without being chosen from.
class MenuEvents final : public QObject {
  public:
    MenuEvents() { qApp->installEventFilter(this); }
    ~MenuEvents() override { qApp->removeEventFilter(this); }
    std::string text() const { return types_.empty() ? std::string("none") : types_; }
    void clear() { types_.clear(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (qobject_cast<QMenu*>(watched) && event->type() != QEvent::Timer && event->type() != QEvent::UpdateRequest &&
            event->type() != QEvent::Paint)
            types_ += std::string(QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type())) + " ";
        return false;
    }

  private:
    std::string types_;
};

// Runs handle on each turn of the event loop, also inside a menu's or a dialog's own loop, until it
// returns true.
void on_every_turn(QTimer& timer, std::function<bool()> handle)
{
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&timer, handle] {
        if (handle())
            timer.stop();
    });
    timer.start();
}

// The first group's menu: every enabled row reads, and "Move Up", which the first group cannot do,
// is drawn fainter than them; its "Delete Group" asks in a dialog whose texts and buttons read.
TEST_P(HistoryContrast, TheGroupMenuAndTheDeleteConfirmationRead)
{
    GroupButton* first = window->parts()->group_bar()->group_buttons().front();
    std::map<QString, double> rows;
    std::map<QString, double> dialog_texts;
    double accent_button = 0;
    bool moves_enabled = true;
    QElapsedTimer menu_placed;
    QElapsedTimer dialog_placed;
    QTimer timer;
    on_every_turn(timer, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (!rows.empty() || !menu->windowHandle() || !menu->windowHandle()->isExposed() ||
                still_being_placed(menu, menu_placed))
                return false;
            const QImage picture = presented(menu, [menu] { return menu->geometry(); });
            keep(QStringLiteral("group_menu"), picture);
            QAction* remove = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                const QRect row = menu->actionGeometry(action);
                rows[action->text()] = text_contrast(picture.copy(row));
                if (action->text() == QLatin1String("Move Up"))
                    moves_enabled = action->isEnabled();
                if (action->text() == QLatin1String("Delete Group"))
                    remove = action;
            }
            // Chosen from the keyboard in the menu's own loop, as a user would.
            menu->setActiveAction(remove);
            QCoreApplication::postEvent(menu, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            return false;
        }
        auto* dialog = qobject_cast<velqa::StandardDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->windowHandle() || !dialog->windowHandle()->isExposed() ||
            still_being_placed(dialog, dialog_placed))
            return false;
        keep(QStringLiteral("delete_dialog"), presented(dialog, [dialog] { return dialog->frameGeometry(); }));
        const auto inside = [](QWidget* widget, int inset) {
            return presented(widget, [widget, inset] {
                return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()).adjusted(inset, inset, -inset, -inset);
            });
        };
        dialog_texts[QStringLiteral("title")] = text_contrast(inside(dialog->title_label, 0));
        dialog_texts[QStringLiteral("text")] = text_contrast(inside(dialog->text_label, 0));
        QAbstractButton* no = nullptr;
        for (const auto& [button, role] : dialog->button_row->entries) {
            const double contrast = text_contrast(inside(button, velqa::dialog_px(4)));
            if (qobject_cast<velqa::PrimaryPushButton*>(button))
                accent_button = contrast;
            else
                dialog_texts[button->text()] = contrast;
            if (button->text() == QLatin1String("No"))
                no = button;
        }
        if (no)
            QMetaObject::invokeMethod(no, &QAbstractButton::click, Qt::QueuedConnection);
        else
            dialog->reject();
        return true;
    });
    // The right click's request, which the button turns into its menu. Under load a menu once
    // closed before its first turn could measure it (in 110 ms, nothing pressed): such a menu is
    // opened again, within a bound, and what it received before it closed is said.
    MenuEvents seen;
    QElapsedTimer opening;
    opening.start();
    int opens = 0;
    while (rows.empty() && opening.elapsed() < 20000) {
        ++opens;
        menu_placed.invalidate();
        QContextMenuEvent right_click(QContextMenuEvent::Mouse, first->rect().center(),
                                      first->mapToGlobal(first->rect().center()));
        QApplication::sendEvent(first, &right_click);
        if (rows.empty())
            std::cerr << "the group menu closed before it was measured, open " << opens << ": " << seen.text() << "\n";
        seen.clear();
    }
    timer.stop();

    ASSERT_FALSE(rows.empty()) << "the group menu never showed, in " << opens << " opens";
    EXPECT_FALSE(moves_enabled) << "the first group cannot move up";
    const double move_up = rows[QStringLiteral("Move Up")];
    for (const auto& [text, contrast] : rows) {
        if (text == QLatin1String("Move Up"))
            continue;
        EXPECT_GE(contrast, 4.5) << "the row \"" << text.toStdString() << "\"";
        EXPECT_LT(move_up * 1.5, contrast)
            << "the disabled \"Move Up\" looks as enabled as \"" << text.toStdString() << "\"";
    }
    ASSERT_EQ(dialog_texts.size(), 3u) << "the confirmation never showed, or without its \"No\"";
    for (const auto& [text, contrast] : dialog_texts)
        EXPECT_GE(contrast, 4.5) << "the confirmation's " << text.toStdString();
    // "Yes" is the kit's accent button, white on the program's one fixed accent for every dialog:
    // its bold label holds the bar of a control's own text, not the body text's.
    EXPECT_GE(accent_button, 3.0) << "the confirmation's accent button";
    EXPECT_EQ(window->parts()->group_bar()->group_buttons().size(), 2) << "No keeps the group";
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, HistoryContrast,
                         ::testing::Values(Look{"light", 100}, Look{"dark", 100}, Look{"light", 150},
                                           Look{"dark", 150}),
                         [](const auto& info) {
                             return std::string(info.param.theme) + "_" + std::to_string(info.param.percent);
                         });

} // namespace
