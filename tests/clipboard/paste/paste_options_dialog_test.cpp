// The special paste dialog on the test desktop: the two tabs and their rows, dragging and
// unchecking, restoring the defaults, its size, and (with VELQA_PICTURE_DIR) its pictures.
#include "clipboard/paste/paste_options_dialog.h"
#include "gallery_page.h"
#include "memory_kit_settings.h"
#include "ui/kit/buttons.h"
#include "ui/kit/reorderable_rows.h"
#include "ui/kit/segmented_widget.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

using namespace velqa;
using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

// Opens the special paste dialog on given option lists, works it through its own widgets, and
// compares the rows it shows with the list that options() returns. That list is flat, text options
// first and file options after them, while on screen each kind has a page of its own. Rows are
// found by the accessible name of their check box and dragged by emitting the grip's signals, so
// no real mouse is needed. The dialog scale is shared by the whole process, so the fixture resets
// it after each test.
struct RowView {
    QString label;
    bool checked;
};

// Reads the rows in the order the list holds them now, so a call after a drag or a restore sees
// the new state. It relies on every row containing a check box.
QList<RowView> rows_of(const SpecialPasteDialog& dialog, const QString& kind)
{
    QList<RowView> rows;
    for (DraggableRow* row : dialog.list_for_kind(kind)->rows()) {
        const QCheckBox* box = row->findChild<QCheckBox*>();
        rows.append({box->accessibleName(), box->isChecked()});
    }
    return rows;
}

QStringList labels_of(const QList<RowView>& rows, bool checked)
{
    QStringList labels;
    for (const RowView& row : rows)
        if (row.checked == checked)
            labels << row.label;
    return labels;
}

// Gives null for a label that is not listed. The callers use the result straight away, so they
// must pass a label the dialog is known to show.
QCheckBox* check_box_for(const SpecialPasteDialog& dialog, const QString& kind, const QString& label)
{
    for (DraggableRow* row : dialog.list_for_kind(kind)->rows())
        if (QCheckBox* box = row->findChild<QCheckBox*>(); box->accessibleName() == label)
            return box;
    return nullptr;
}

// Drags a row by its grip so that it lands above the list's first row.
void drag_to_top(ReorderableRowList* list, DraggableRow* row)
{
    // One pixel inside the first row, measured before the drag starts because rows may shift while
    // it runs. The positions are global, so the rows must be laid out and visible before this is
    // called.
    const int top = list->rows().first()->mapToGlobal(QPoint(0, 1)).y();
    emit row->grip->pressed();
    // The first move stays at the middle of the row itself and gives the drag its starting point;
    // the next one jumps to the top.
    emit row->grip->dragged(row->mapToGlobal(QPoint(0, row->height() / 2)).y());
    emit row->grip->dragged(top);
    emit row->grip->released();
}

class SpecialPasteDialogTest : public ::testing::Test {
  protected:
    // Runs even when an assertion has ended the test early, so a scale of 150 cannot reach the
    // next test.
    void TearDown() override { DialogScaleManager::instance()->set_percent(100); }
};

TEST_F(SpecialPasteDialogTest, ShowsThirteenTextAndTwoFileRowsWithTheDefaults)
{
    SpecialPasteDialog dialog(default_special_paste_options());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Manage Special Paste"));
    const QList<RowView> text = rows_of(dialog, "text");
    const QList<RowView> files = rows_of(dialog, "file");
    EXPECT_EQ(text.size(), 13);
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(labels_of(text, false), (QStringList{"Extract Digits", "Extract Letters"}));
    EXPECT_TRUE(labels_of(files, false).isEmpty());
    EXPECT_EQ(dialog.pages()->currentWidget(), dialog.list_for_kind("text"));
    // A dialog nobody has touched returns the list it was given, in the same order and with the
    // same states.
    EXPECT_EQ(dialog.options(), default_special_paste_options());

    // Each row shows its label above its hint.
    const QStringList texts = [&] {
        QStringList out;
        for (const QLabel* label : dialog.list_for_kind("file")->rows().first()->findChildren<QLabel*>())
            out << label->text();
        return out;
    }();
    EXPECT_EQ(texts, (QStringList{"File Name", "Paste file names without their folder paths."}));
}

TEST_F(SpecialPasteDialogTest, DraggingAndUncheckingGiveTheNewOrderTextBeforeFiles)
{
    SpecialPasteDialog dialog(default_special_paste_options());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ReorderableRowList* text = dialog.list_for_kind("text");
    DraggableRow* sql = nullptr;
    for (DraggableRow* row : text->rows())
        if (row->findChild<QCheckBox*>()->accessibleName() == QLatin1String("SQL IN Clause"))
            sql = row;
    ASSERT_TRUE(sql);
    // Until the layout has given the rows their places, the global positions used for dragging
    // would be meaningless.
    ASSERT_TRUE(wait_until([&] { return sql->height() > 0 && text->rows().first()->isVisible(); }));
    drag_to_top(text, sql);
    check_box_for(dialog, "text", "Toggle Case")->setChecked(false);

    // A file row dragged on its own list stays among the file options.
    dialog.segments()->setCurrentItem("file");
    ASSERT_EQ(dialog.pages()->currentWidget(), dialog.list_for_kind("file"));
    ReorderableRowList* files = dialog.list_for_kind("file");
    ASSERT_TRUE(wait_until([&] { return files->rows().last()->isVisible(); }));
    drag_to_top(files, files->rows().last());

    // Text options fill the places 0 to 12 and file options 13 and 14. The SQL row moved to the
    // top pushes the former first, plain text, to 1, and the two file rows have changed places.
    const SpecialPasteList result = dialog.options();
    ASSERT_EQ(result.size(), 15);
    EXPECT_EQ(result[0], (SpecialPasteEntry{"transform_sql_in", true}));
    EXPECT_EQ(result[1], (SpecialPasteEntry{"special_paste_plain_text", true}));
    // An unchecked option stays in the list with its flag off, so its position is kept too.
    EXPECT_TRUE(result.contains(SpecialPasteEntry{"transform_toggle_case", false}));
    EXPECT_EQ(result[13], (SpecialPasteEntry{"file_paste_links", true}));
    EXPECT_EQ(result[14], (SpecialPasteEntry{"file_paste_names", true}));
    EXPECT_TRUE(serialize_special_paste_options(result).startsWith(
        R"([["transform_sql_in", true], ["special_paste_plain_text", true])"));
}

TEST_F(SpecialPasteDialogTest, AllTextOptionsOffStillListsEveryRowUnchecked)
{
    SpecialPasteList all_off = default_special_paste_options();
    // The id's prefix tells the kinds apart: file options start with "file_", and the others
    // belong to the text tab.
    for (SpecialPasteEntry& entry : all_off)
        if (!entry.id.startsWith(QLatin1String("file_")))
            entry.enabled = false;
    SpecialPasteDialog dialog(all_off);
    EXPECT_EQ(labels_of(rows_of(dialog, "text"), false).size(), 13);
    EXPECT_EQ(dialog.options(), all_off);
}

TEST_F(SpecialPasteDialogTest, AnUnnormalisedListShowsNormalisedAndRestoreKeepsTheTab)
{
    // Of the repeated id the first entry counts, so lowercase is shown unchecked. The unknown id
    // is dropped, and the twelve text options not named are added behind it, which makes thirteen
    // rows.
    SpecialPasteDialog dialog(
        {{"file_paste_links", false}, {"transform_lowercase", false}, {"transform_lowercase", true}, {"bogus", true}});
    QList<RowView> text = rows_of(dialog, "text");
    ASSERT_EQ(text.size(), 13);
    EXPECT_EQ(text.first().label, QStringLiteral("All Lowercase"));
    EXPECT_FALSE(text.first().checked);
    EXPECT_EQ(text.last().label, QStringLiteral("Paste in Order")) << "missing ids follow in catalogue order";
    EXPECT_EQ(rows_of(dialog, "file").first().label, QStringLiteral("File Link"));

    dialog.segments()->setCurrentItem("file");
    // Pressed while the file tab is open, yet it restores both kinds and leaves that tab in front.
    dialog.restore_button()->click();
    EXPECT_EQ(dialog.options(), default_special_paste_options());
    EXPECT_EQ(dialog.pages()->currentWidget(), dialog.list_for_kind("file"));
    EXPECT_EQ(rows_of(dialog, "text").size(), 13) << "the old rows are gone";
}

TEST_F(SpecialPasteDialogTest, OkReturnsTheEditsAndCancelNothing)
{
    for (const bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // The call below returns only when its modal dialog closes, so the clicks are queued
        // beforehand and run inside the dialog's own event loop.
        QTimer::singleShot(0, [accept] {
            ASSERT_TRUE(
                wait_until([] { return qobject_cast<SpecialPasteDialog*>(QApplication::activeModalWidget()); }));
            auto* dialog = qobject_cast<SpecialPasteDialog*>(QApplication::activeModalWidget());
            // The same edit is made before OK and before Cancel, so the empty result of Cancel
            // shows that a real change was discarded.
            check_box_for(*dialog, "file", "File Name")->setChecked(false);
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (button->text() == (accept ? QLatin1String("OK") : QLatin1String("Cancel")))
                    button->click();
        });
        const std::optional<SpecialPasteList> result =
            edit_special_paste_options(nullptr, default_special_paste_options());
        if (!accept) {
            EXPECT_FALSE(result);
            continue;
        }
        ASSERT_TRUE(result);
        EXPECT_TRUE(result->contains(SpecialPasteEntry{"file_paste_names", false}));
    }
}

TEST_F(SpecialPasteDialogTest, SizeFollowsTheAvailableHeightWithinItsBounds)
{
    struct Case {
        int percent;
        int available;
        QSize size;
    };
    // At 100 percent the sizes fit the available height less 40, kept between 360 and 760: 700
    // gives 660, while 390 would give 350 and is raised to 360. At 150 percent the width, the
    // upper bound and the margin grow along: 560 becomes 840, 760 becomes 1140, and 700 less 60
    // gives 640.
    for (const Case& c : {Case{100, 1040, {560, 760}}, Case{100, 700, {560, 660}}, Case{100, 390, {560, 360}},
                          Case{150, 2000, {840, 1140}}, Case{150, 700, {840, 640}}}) {
        SCOPED_TRACE(testing::Message() << c.percent << " % " << c.available);
        DialogScaleManager::instance()->set_percent(c.percent);
        EXPECT_EQ(special_paste_dialog_size(c.available), c.size);
    }
}

TEST_F(SpecialPasteDialogTest, PicturesLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, qApp);
    QList<test::GalleryShot> shots;
    for (const int percent : {100, 150}) {
        DialogScaleManager::instance()->set_percent(percent);
        for (const char* mode : {"light", "dark"}) {
            UIThemeManager::instance()->set_mode(mode, false);
            SpecialPasteList options = default_special_paste_options();
            // Moves the seventh option to the front, so the pictures show an order that differs
            // from the default.
            options.move(6, 0);
            SpecialPasteDialog dialog(options);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            ASSERT_TRUE(wait_until([&] { return dialog.list_for_kind("text")->rows().first()->isVisible(); }));
            shots.push_back({QStringLiteral("Text, %1, %2 %").arg(mode).arg(percent), dialog.grab().toImage()});
            dialog.segments()->setCurrentItem("file");
            ASSERT_TRUE(wait_until([&] { return dialog.list_for_kind("file")->rows().first()->isVisible(); }));
            shots.push_back({QStringLiteral("Files, %1, %2 %").arg(mode).arg(percent), dialog.grab().toImage()});
        }
    }
    // The theme is shared by the whole process and TearDown() resets only the scale, so the mode
    // is set back here.
    UIThemeManager::instance()->set_mode("light", false);
    // Two scales, two modes and two tabs make eight shots on one page.
    const QImage page = test::compose_gallery_page("Manage Special Paste", shots);
    ASSERT_TRUE(page.save(QDir(QString::fromLocal8Bit(folder)).filePath("special_paste_dialog.png")));
}

} // namespace
