// The widget helpers on real windows of the test desktop: which modal window blocks a widget,
// closing popups, the widgets of a layout, readable text colours.
#include "tests/support/wait_until.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace velqa {
namespace {

using test::wait_until;

std::unique_ptr<QWidget> shown_window()
{
    auto window = std::make_unique<QWidget>();
    window->resize(200, 120);
    window->show();
    EXPECT_TRUE(wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
    return window;
}

void show_modal(QDialog& dialog, Qt::WindowModality modality)
{
    dialog.setWindowModality(modality);
    dialog.resize(120, 80);
    dialog.show();
    EXPECT_TRUE(wait_until([&] { return dialog.windowHandle() && dialog.isVisible(); }));
}

TEST(FindAppModalWindow, WindowModalBlocksOnlyItsOwnChain)
{
    auto owner = shown_window();
    auto stranger = shown_window();
    QDialog dialog(owner.get());
    show_modal(dialog, Qt::WindowModal);

    EXPECT_EQ(find_app_modal_window(owner.get()), &dialog);
    EXPECT_EQ(find_app_modal_window(stranger.get()), nullptr);
    // A widget inside the dialog is never blocked by its own dialog.
    auto* inside = new QPushButton(&dialog);
    EXPECT_EQ(find_app_modal_window(inside), nullptr);
    EXPECT_EQ(find_app_modal_window(nullptr), nullptr);
}

TEST(FindAppModalWindow, ApplicationModalBlocksEveryWindow)
{
    auto window = shown_window();
    QDialog box;
    show_modal(box, Qt::ApplicationModal);
    EXPECT_EQ(find_app_modal_window(window.get()), &box);
    EXPECT_EQ(find_app_modal_window(nullptr), &box);
    box.hide();
    EXPECT_EQ(find_app_modal_window(window.get()), nullptr);
}

TEST(ClosePopups, ClosesEveryOpenPopup)
{
    auto window = shown_window();
    QMenu menu(window.get());
    menu.addAction(QStringLiteral("one"));
    menu.popup(window->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(wait_until([] { return QApplication::activePopupWidget() != nullptr; }));
    close_active_popups();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(menu.isVisible());
}

TEST(LayoutWidgets, SkipsSpacersAndNestedLayouts)
{
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    auto* first = new QPushButton(&host);
    auto* second = new QPushButton(&host);
    layout->addWidget(first);
    layout->addStretch();
    layout->addLayout(new QHBoxLayout);
    layout->addWidget(second);
    EXPECT_EQ(layout_widgets(layout), (QList<QWidget*>{first, second}));
    EXPECT_TRUE(layout_widgets(nullptr).isEmpty());
}

TEST(ContrastTextColor, DarkOnLightLightOnDark)
{
    const QColor dark(20, 20, 20);
    EXPECT_EQ(contrast_text_color(Qt::white), dark);
    EXPECT_EQ(contrast_text_color(Qt::blue), QColor(Qt::white));
    // Exactly 150 is not above the limit.
    EXPECT_EQ(contrast_text_color(QColor(150, 150, 150)), QColor(Qt::white));
    EXPECT_EQ(contrast_text_color(QColor(151, 151, 151)), dark);
}

TEST(ReadableTextColor, TakesTheHigherContrastRatio)
{
    const QColor dark(20, 20, 20);
    const struct {
        QColor background;
        QColor text;
    } cases[] = {
        {Qt::white, dark},
        {Qt::black, Qt::white},
        {QColor("#40E0D0"), dark},
        {QColor("#0067c0"), Qt::white},
        {QColor(150, 150, 150), dark},
        {QColor("#FFD700"), dark},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(readable_text_color(c.background), c.text) << c.background.name().toStdString();
        EXPECT_GE(contrast_ratio(readable_text_color(c.background), c.background), 4.5);
    }
}

} // namespace
} // namespace velqa
