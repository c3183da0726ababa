// Pictures of the manage dialog in the light and dark theme at 100 % and 150 %: a group with its
// items, an item chosen, a search without hits, the group forms, the Import/Export page, the
// file form and a drag over the groups.
// Written to VELQA_PICTURE_DIR when it is set.
#include "clipboard/manage_dialog.h"
#include "clipboard/reorder_list_widget.h"
#include "manager_fixture.h"
#include "tests/support/gallery_page.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using velqa::clipboard::FilterRule;
using velqa::clipboard::ManageDialog;
using velqa::test::GalleryShot;

namespace {

// Takes the process's one manage dialog through a fixed series of states and grabs a picture after
// each, then joins the nine shots into one page for each pairing of theme and scale. The groups
// and items are made once and serve all four pages. The dialog is built anew for each page, but
// within a page every state starts from what the step before left behind, so the order of the
// steps matters. The checks cover only the setup, the exposure of the window and a page that is
// not null; how the pictures look is not compared.
class ManageDialogGallery : public velqa::test::ManagerTest {
  protected:
    // The dialog works on the manager, so it goes before the base class releases the database.
    void TearDown() override
    {
        ManageDialog::destroy_instance();
        ManagerTest::TearDown();
    }

    // Exposure is required, but the wait for activation is not: a desktop that withholds it costs
    // up to two seconds per shot and fails nothing.
    QImage grab(ManageDialog* dialog)
    {
        dialog->show_and_raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        velqa::test::wait_until([&] { return dialog->isActiveWindow(); }, 2000);
        return dialog->grab().toImage();
    }
};

TEST_F(ManageDialogGallery, PicturesOfTheDialog)
{
    const QString folder = qEnvironmentVariable("VELQA_PICTURE_DIR");
    velqa::test::MemoryKitSettings kit;
    velqa::UIThemeManager::instance()->init(&kit, qApp);
    const auto work = manager().create_group("Work", std::nullopt, QStringLiteral("💼"), 0, std::nullopt);
    const auto launch = manager().create_group("Tools", std::nullopt, std::nullopt, 1, std::nullopt);
    const auto pictures =
        manager().create_group("Pictures", std::nullopt, std::nullopt, 3, FilterRule{QStringLiteral("image"), {}});
    // The three ids are dereferenced below, so an empty one has to end the test here. The fourth
    // group only fills the sidebar and its id is not kept.
    ASSERT_TRUE(work && launch && pictures);
    manager().create_group("A group whose name is much too long for the sidebar", std::nullopt, std::nullopt, 2,
                           std::nullopt);
    QList<qint64> items;
    for (const char* text : {"git status --short", "Meeting notes: ship the manage dialog on Friday",
                             "https://example.com/docs", "SELECT * FROM clipboard WHERE group_id = 4"})
        items << add(QString::fromUtf8(text));
    for (qint64 id : items)
        manager().move_item_to_group(id, *work);
    // The item's own content is passed back, so that only the last argument brings something new.
    manager().update_item(items[1], manager().item(items[1])->content, QStringLiteral("Notes"));

    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            velqa::DialogScaleManager::instance()->set_percent(percent);
            // Comes after the theme and the percentage are set, so that the next instance is built
            // under both.
            ManageDialog::destroy_instance();
            ManageDialog* dialog = ManageDialog::instance(&manager());
            dialog->fit_to_screen(QSize(velqa::dialog_px(1100), velqa::dialog_px(620)));
            QList<GalleryShot> shots;
            dialog->select_group(*work);
            shots.append({"Group with items", grab(dialog)});
            dialog->open_item(items[1]);
            dialog->content_list()->setCurrentRow(1);
            shots.append({"Item chosen", grab(dialog)});
            dialog->search_edit()->setText("no such text");
            shots.append({"Search without hits", grab(dialog)});
            dialog->select_group(*pictures);
            shots.append({"Filter group form", grab(dialog)});
            dialog->show_create_group_form();
            shots.append({"New group form", grab(dialog)});
            dialog->show_edit_group_form(*launch);
            shots.append({"Quick launch group form", grab(dialog)});
            dialog->select_group(*work);
            dialog->navigate_to(QStringLiteral("import_export"));
            shots.append({"Import and export", grab(dialog)});
            dialog->navigate(true);
            // The kind and the path are set by direct calls, so the shot needs no file chooser.
            dialog->on_kind_changed(QStringLiteral("file"));
            dialog->set_chosen_path(QStringLiteral("/home/user/Documents/quarterly report.pdf"));
            shots.append({"File form", grab(dialog)});
            dialog->on_kind_changed(QStringLiteral("text"));
            dialog->content_list()->set_drop_hint(false, {});
            // No drag takes place: the hint is switched on by hand for the picture and off again
            // after it.
            dialog->group_list()->set_drop_hint(true, ManageDialog::tr_text("Drop on a group to move it there"));
            shots.append({"Dragging an item", grab(dialog)});
            dialog->group_list()->set_drop_hint(false, {});
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Manage dialog: %1, %2 %").arg(theme).arg(percent), shots);
            EXPECT_FALSE(page.isNull());
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                // Folder and theme go in together and the percentage fills the marker left over,
                // giving for example "manage_dialog_dark_150.png".
                page.save(QStringLiteral("%1/manage_dialog_%2_%3.png").arg(folder, theme).arg(percent));
            }
        }
    }
    // The scale manager outlives the test and the last page leaves it at 150.
    velqa::DialogScaleManager::instance()->set_percent(100);
}

} // namespace
