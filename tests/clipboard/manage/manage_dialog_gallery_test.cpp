// Pictures of the manage dialog in the light and dark theme at 100 % and 150 %: a group with its
// items, an item chosen, a search without hits, the group forms, the Import/Export page, the
// file form, the image forms (a new image, and a stored one with its preview) and a drag over
// the groups, and the window of an import in progress.
// Written to VELQA_PICTURE_DIR when it is set; with VELQA_PICTURE_TWICE set too, the dialog is also
// pictured after it was hidden and shown again ("_second" pictures).
#include "clipboard/csv/csv_import_progress.h"
#include "clipboard/csv/csv_import_task.h"
#include "clipboard/manage/manage_content_form.h"
#include "clipboard/manage/manage_detail_pane.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_file_form.h"
#include "clipboard/manage/manage_group_form.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_image_form.h"
#include "clipboard/manage/manage_item_list.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/manage/reorder_list_view.h"
#include "tests/clipboard/gallery_item_times.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/clipboard/recorded_image.h"
#include "tests/support/gallery_page.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "wait_until.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using velqa::clipboard::FilterRule;
using velqa::clipboard::ManageDialog;
using velqa::test::GalleryShot;

namespace {

class ManageDialogGallery : public velqa::test::ManagerTest {
  protected:
    void TearDown() override
    {
        // The dialog works on the fixture's manager, so it goes before the base class tears that
        // down.
        ManageDialog::destroy_instance();
        ManagerTest::TearDown();
    }

    // Shows the dialog and pictures it once it has come to rest. The waits for the active window
    // and for the buttons give up after two seconds and their results are not checked, so a slow
    // desktop still yields a picture instead of a hang.
    QImage grab(ManageDialog* dialog)
    {
        dialog->show_and_raise();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        velqa::test::wait_until([&] { return dialog->isActiveWindow(); }, 2000);
        // A form just built is laid out on the next turns of the event loop.
        velqa::test::wait_until(
            [&] {
                // A visible button narrower than its size hint has not been laid out yet. Hidden
                // buttons count as ready, since they may never get their width.
                const QList<QPushButton*> buttons =
                    dialog->parts().detail->layout()->parentWidget()->findChildren<QPushButton*>();
                return std::all_of(buttons.cbegin(), buttons.cend(), [](const QPushButton* button) {
                    return !button->isVisible() || button->width() >= button->sizeHint().width();
                });
            },
            2000);
        // The search field's clear button fades in once text is typed.
        return velqa::test::settled_grab(dialog);
    }
};

TEST_F(ManageDialogGallery, PicturesOfTheDialog)
{
    const QString folder = qEnvironmentVariable("VELQA_PICTURE_DIR");
    // A steady text cursor: a blinking one is caught on or off by chance.
    const int flash_time = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    velqa::test::MemoryKitSettings kit;
    velqa::UIThemeManager::instance()->init(&kit, qApp);
    // The theme manager is process-wide: the tests after this one find it following the desktop
    // again, not dark and not holding this test's settings, which end with it.
    struct ThemeBack {
        // Declared after kit, so it is destroyed first and the theme manager lets go of the
        // settings while they still exist. As a destructor it also runs when an ASSERT leaves the
        // test early.
        ~ThemeBack() { velqa::UIThemeManager::instance()->init(nullptr, qApp); }
    } theme_back;
    // The fourth argument is the group type: 0 general, 1 quick launch, 2 hidden, 3 filter. Only
    // the last takes a rule.
    const auto work = manager().create_group("Work", std::nullopt, QStringLiteral("💼"), 0, std::nullopt);
    const auto launch = manager().create_group("Tools", std::nullopt, std::nullopt, 1, std::nullopt);
    const auto pictures =
        manager().create_group("Pictures", std::nullopt, std::nullopt, 3, FilterRule{QStringLiteral("image"), {}});
    ASSERT_TRUE(work && launch && pictures);
    manager().create_group("A group whose name is much too long for the sidebar", std::nullopt, std::nullopt, 2,
                           std::nullopt);
    QList<qint64> items;
    for (const char* text : {"git status --short", "Meeting notes: ship the manage dialog on Friday",
                             "https://example.com/docs", "SELECT * FROM clipboard WHERE group_id = 4"})
        items << add(QString::fromUtf8(text));
    for (qint64 id : items)
        manager().move_item_to_group(id, *work);
    // update_item writes content and title together, so the present content is read and handed
    // back to change the title alone.
    manager().update_item(items[1], manager().item(items[1])->content, QStringLiteral("Notes"));
    // A stored image, half transparent so the checkerboard shows, and a new one for the drop zone.
    QImage logo(QSize(360, 200), QImage::Format_ARGB32);
    // A QImage made from a size has undefined pixels, so it is cleared before anything is painted
    // on it.
    logo.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is used again; an active painter still
        // holds its device.
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(111, 143, 171));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRect(20, 20, 160, 160));
        painter.setBrush(QColor(230, 120, 60, 200));
        painter.drawRoundedRect(QRect(150, 60, 190, 110), 18, 18);
    }
    QImage photo(QSize(640, 300), QImage::Format_RGB32);
    {
        QPainter painter(&photo);
        QLinearGradient sky(0, 0, 0, 300);
        sky.setColorAt(0, QColor(120, 170, 220));
        sky.setColorAt(1, QColor(240, 220, 180));
        painter.fillRect(photo.rect(), sky);
        painter.fillRect(QRect(0, 220, 640, 80), QColor(70, 110, 60));
    }
    velqa::test::RecordedImages history(manager());
    const qint64 image_item = history.record(logo);
    // An id of 0 means the image was not recorded, and the moves and forms below would have no
    // item to work on.
    ASSERT_NE(image_item, 0);
    manager().move_item_to_group(image_item, *work);
    manager().update_item(image_item, QStringLiteral("[360x200]"), QStringLiteral("Logo"));
    ASSERT_TRUE(velqa::test::fix_item_times(manager(), db_path()));

    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            velqa::DialogScaleManager::instance()->set_percent(percent);
            // Every combination of theme and scale gets a newly built dialog, so no selection,
            // search text or form carries over from the round before.
            ManageDialog::destroy_instance();
            ManageDialog* dialog = ManageDialog::instance(&manager());
            // The area is given explicitly, so the pictures do not depend on the screen of the
            // machine: 1100 × 620 at 100 % and 1650 × 930 at 150 %.
            dialog->sizing().fit(*dialog, QSize(velqa::dialog_px(1100), velqa::dialog_px(620)));
            QList<GalleryShot> shots;
            dialog->parts().lists->select_group(*work);
            shots.append({"Group with items", grab(dialog)});
            // open_item fills the form, and the next line marks the matching row. The items went
            // into the group in list order, so items[1] stands in row 1.
            dialog->parts().lists->open_item(items[1]);
            dialog->parts().items->list()->set_current_row(1);
            shots.append({"Item chosen", grab(dialog)});
            dialog->parts().items->search_edit()->setText("no such text");
            shots.append({"Search without hits", grab(dialog)});
            // A filter group stores no items, so selecting it brings up its own form.
            dialog->parts().lists->select_group(*pictures);
            shots.append({"Filter group form", grab(dialog)});
            dialog->parts().group_form->show_create();
            shots.append({"New group form", grab(dialog)});
            dialog->parts().group_form->show_edit(*launch);
            shots.append({"Quick launch group form", grab(dialog)});
            dialog->parts().lists->select_group(*work);
            dialog->parts().groups->import_export_button()->click();
            shots.append({"Import and export", grab(dialog)});
            {
                // The task is never started; the signal emitted below stands for its work and puts
                // the window at 1200 of 5000, or 24 %. The task is declared before the window that
                // points to it, so it is destroyed after it.
                velqa::clipboard::CsvImportTask task(nullptr, QString(), false);
                velqa::clipboard::CsvImportProgress progress(&task, dialog);
                progress.show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&progress));
                emit task.progressed(1200, 5000);
                shots.append({"Import in progress", progress.grab().toImage()});
            }
            dialog->navigate(true);
            dialog->parts().content_form->on_kind_changed(QStringLiteral("file"));
            dialog->parts().file_form->set_chosen_path(QStringLiteral("/home/user/Documents/quarterly report.pdf"));
            shots.append({"File form", grab(dialog)});
            dialog->parts().content_form->on_kind_changed(QStringLiteral("image"));
            dialog->parts().image_form->set_chosen_image(photo);
            // The zone grows around its new preview once the layouts have run.
            velqa::test::wait_until([&] {
                // The zone or its preview can be missing for a moment, which counts as not ready.
                // The picture is taken once the preview has the height that belongs to its width
                // and the zone encloses it.
                const velqa::clipboard::ImageDropZone* zone = dialog->parts().image_form->drop_zone();
                const velqa::clipboard::ImagePreview* preview = zone ? zone->preview : nullptr;
                return preview && preview->height() == preview->height_for_width(preview->width()) &&
                       zone->height() >= preview->height();
            });
            shots.append({"Image form, an image chosen", grab(dialog)});
            // Going to the text form and back builds the image form again, this time with
            // monitoring off, which is the state to be pictured.
            manager().stop_monitoring();
            dialog->parts().content_form->on_kind_changed(QStringLiteral("text"));
            dialog->parts().content_form->on_kind_changed(QStringLiteral("image"));
            shots.append({"Image form without clipboard history", grab(dialog)});
            // Monitoring is switched on again for the rest of the round; what it reports is
            // ignored.
            manager().start_monitoring([](const velqa::clipboard::ClipboardItem&) {});
            dialog->parts().lists->open_item(image_item);
            shots.append({"Image item", grab(dialog)});
            dialog->parts().content_form->show_add();
            dialog->parts().content_form->on_kind_changed(QStringLiteral("text"));
            // No drag takes place: the hint is set by hand as it would stand while an item is
            // carried over the groups.
            dialog->parts().items->list()->set_drop_hint(false, {});
            dialog->parts().groups->list()->set_drop_hint(
                true, velqa::clipboard::manage_tr("Drop on a group to move it there"));
            shots.append({"Dragging an item", grab(dialog)});
            dialog->parts().groups->list()->set_drop_hint(false, {});
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Manage dialog: %1, %2 %").arg(theme).arg(percent), shots);
            // Checked without a picture folder too, so an ordinary run still takes the dialog
            // through all of these states.
            EXPECT_FALSE(page.isNull());
            if (!folder.isEmpty()) {
                QDir().mkpath(folder);
                page.save(QStringLiteral("%1/manage_dialog_%2_%3.png").arg(folder, theme).arg(percent));
            }
            if (!folder.isEmpty() && velqa::test::pictures_twice()) {
                dialog->hide();
                // The old exposure has to end first. Otherwise the wait in grab would be satisfied
                // by it and picture a window that is not back yet.
                EXPECT_TRUE(velqa::test::wait_until([&] { return !dialog->windowHandle()->isExposed(); }, 2000));
                QList<GalleryShot> again;
                again.append({"Shown again as it was left", grab(dialog)});
                dialog->parts().lists->select_group(*work);
                // Selecting the group again after the hide shows its rows refilled, to be compared
                // with the first page.
                again.append({"Group with items", grab(dialog)});
                dialog->parts().groups->import_export_button()->click();
                again.append({"Import and export", grab(dialog)});
                velqa::test::compose_gallery_page(QStringLiteral("Manage dialog: %1, %2 %").arg(theme).arg(percent),
                                                  again)
                    .save(QStringLiteral("%1/manage_dialog_%2_%3_second.png").arg(folder, theme).arg(percent));
            }
        }
    }
    // The scale and the cursor's flash time apply to the whole process, so both go back to what
    // later tests expect.
    velqa::DialogScaleManager::instance()->set_percent(100);
    QApplication::setCursorFlashTime(flash_time);
}

} // namespace
