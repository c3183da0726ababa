// The wheel over the wizard's boxes, turned on the test desktop's pointer: over a box without
// the focus it scrolls the page's column and leaves the choice; once a box has the focus it
// changes the choice.
#include "tests/welcome/wizard_fixture.h"

#include "input/editors/mouse_binding_editor.h"
#include "tests/support/placed.h"
#include "tests/support/x11_driver.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"
#include "welcome/base_page.h"
#include "welcome/step_item.h"
#include "welcome/welcome_wizard.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace velqa::test {
namespace {

class WizardWheel : public WizardFixture {
  protected:
    // One notch down with the pointer on the middle of widget.
    void turn_wheel_over(const QWidget* widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        driver.move_to(at.x(), at.y());
        driver.button(5, true);
        driver.button(5, false);
        driver.sync();
    }
    X11Driver driver;
};

TEST_F(WizardWheel, AWheelOverAGestureBoxScrollsThePageUntilTheBoxHasTheFocus)
{
    ASSERT_TRUE(driver.ok());
    // In Japanese, with the error line of two actions on one gesture, the mouse page is taller
    // than its column.
    DialogScaleManager::instance()->set_percent(100);
    settings->set_value(QStringLiteral("language"), QStringLiteral("ja"));
    settings->set_value(QStringLiteral("quick_capture_copy"), QStringLiteral("win+dragleft"));
    WelcomeWizard wizard(*settings);
    wizard.show();
    wizard.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
    ASSERT_TRUE(wait_placed(&wizard)) << places_seen(&wizard);
    wizard.steps[2]->clicked(2);
    QScrollBar* bar = wizard.pages[2]->content_scroll->verticalScrollBar();
    ASSERT_TRUE(wait_until([&] { return bar->maximum() > 0; })) << "the page's column scrolls";
    // A box of the last row, which stays in sight while the page scrolls down.
    auto* editor = wizard.pages[2]->findChild<MouseBindingEditor*>(QStringLiteral("WizardMouse_long_screenshot"));
    ASSERT_NE(editor, nullptr);
    ComboBox* box = editor->action_combo;
    const int choice = box->currentIndex();

    turn_wheel_over(box);
    EXPECT_TRUE(wait_until([&] { return bar->value() > 0; })) << "the page scrolls";
    EXPECT_EQ(box->currentIndex(), choice);
    EXPECT_FALSE(box->hasFocus()) << "the wheel gives no focus";

    box->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(wait_until([&] { return box->hasFocus(); }));
    const int scrolled = bar->value();
    turn_wheel_over(box);
    EXPECT_TRUE(wait_until([&] { return box->currentIndex() != choice; })) << "the focused box takes the wheel";
    EXPECT_EQ(bar->value(), scrolled);
}

} // namespace
} // namespace velqa::test
