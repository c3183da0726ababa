// The Import/Export page under the pointer on the test desktop: the page reached by a click on
// the sidebar, then a click on each of its buttons, through XTest as a user's would come, opens
// that button's file dialog the first time.
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_group_list.h"
#include "tests/clipboard/manager_fixture.h"

#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using velqa::clipboard::ManageDialog;
using velqa::test::wait_until;

namespace {

class ImportExportClicks : public velqa::test::ManagerTest {
  protected:
    void TearDown() override
    {
        ManageDialog::destroy_instance();
        ManagerTest::TearDown();
    }

    // A press and release of the left button at the middle of the widget.
    void click(QWidget* widget)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        driver.move_to(at.x(), at.y());
        driver.sync();
        // Qt has seen the pointer arrive, unless something else holds it, which the click then shows.
        wait_until([widget] { return widget->underMouse(); }, 5000);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "an unseen popup takes the click";
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
    }

    static QPushButton* shown_button(ManageDialog* dialog, const QString& text)
    {
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>())
            if (candidate->text() == text && candidate->isVisible())
                return candidate;
        return nullptr;
    }

    velqa::test::X11Driver driver;
};

TEST_F(ImportExportClicks, TheFirstClickOnEitherButtonOpensItsFileDialog)
{
    ASSERT_TRUE(driver.ok());
    ManageDialog* dialog = ManageDialog::instance(&manager());
    dialog->show_and_raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_TRUE(wait_until([dialog] { return dialog->isActiveWindow(); }));
    ASSERT_TRUE(velqa::test::wait_placed(dialog)) << velqa::test::places_seen(dialog);
    click(dialog->parts().groups->import_export_button());
    ASSERT_TRUE(wait_until([dialog] { return dialog->context().selection.detail_mode == u"import_export"; }));

    for (const char* action : {"Export to CSV", "Import from CSV"}) {
        SCOPED_TRACE(action);
        QPushButton* button = nullptr;
        ASSERT_TRUE(wait_until([&] { return (button = shown_button(dialog, QString::fromLatin1(action))); }));
        // The chooser runs in its own event loop inside the click's delivery: a timer notes it
        // and closes it.
        QString opened;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&opened] {
            if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                chooser && chooser->isVisible()) {
                opened = chooser->windowTitle();
                chooser->reject();
            }
        });
        watcher.start(10);
        click(button);
        EXPECT_TRUE(wait_until([&opened] { return !opened.isEmpty(); }, 5000)) << "one click opened nothing";
        EXPECT_EQ(opened, QString::fromLatin1(action));
        watcher.stop();
        ASSERT_TRUE(wait_until([] { return QApplication::activeModalWidget() == nullptr; }));
    }
}

} // namespace
