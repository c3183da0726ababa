// The search inside the settings window over its real general, hotkey, mouse and appearance
// pages: the index grows as the box has pages built, tagged rows and cards are found with their
// place, and a chosen result opens its page, unfolds its section and is highlighted, a second
// choice replacing the first highlight at once.
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/search/result_delegate.h"
#include "settings_dialog/search/search_reveal.h"
#include "settings_dialog/search/search_tags.h"
#include "settings_dialog/search/settings_search_box.h"
#include "settings_dialog/search/settings_search_popup.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"

#include "ui/kit/fold_box.h"
#include "ui/kit/inputs.h"
#include "ui/kit/labels.h"
#include "ui/kit/setting_card_group.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QDir>
#include <QListWidget>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velqa::test {
namespace {

constexpr int kGeneral = 1;

class SearchDialog : public ::testing::Test, public DialogFixture {
  protected:
    SearchDialog() { install_settings_pages(); }

    const SettingsSearchEntry* find(const std::vector<SettingsSearchEntry>& entries, const QString& title)
    {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const SettingsSearchEntry& e) { return e.title == title; });
        return it == entries.end() ? nullptr : &*it;
    }
};

TEST_F(SearchDialog, IndexGrowsAsTheBoxHasPagesBuilt)
{
    SettingsDialog& d = make_dialog();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_NE(search_box_of(d), nullptr);

    const std::vector<SettingsSearchEntry> first = d.search_entries();
    // Every navigation entry is there, and the unbuilt general page adds nothing yet.
    EXPECT_EQ(std::count_if(first.begin(), first.end(),
                            [](const SettingsSearchEntry& e) { return e.kind == SettingsSearchEntry::page; }),
              static_cast<long>(settings_navigation_entries().size()));
    EXPECT_EQ(std::count_if(first.begin(), first.end(),
                            [](const SettingsSearchEntry& e) { return e.page_index == kGeneral && e.kind != 0; }),
              0);

    search_box_of(d)->line_edit()->setText(QStringLiteral("save folder"));
    ASSERT_TRUE(wait_until([&] { return search_box_of(d)->loaded(); }));
    const std::vector<SettingsSearchEntry> all = d.search_entries();
    const SettingsSearchEntry* folder = find(all, QStringLiteral("Save Folder"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->page_index, kGeneral);
    EXPECT_EQ(folder->page_key, QStringLiteral("capture"));
    EXPECT_TRUE(folder->path.startsWith(QStringLiteral("Screenshot / ")));
    ASSERT_FALSE(search_box_of(d)->results().empty());
    EXPECT_EQ(search_box_of(d)->results().front().title, QStringLiteral("Save Folder"));

    // A custom row of the hotkey page, found through its tagged title.
    const auto row = std::find_if(all.begin(), all.end(), [](const SettingsSearchEntry& e) {
        return e.page_index == 0 && e.kind == SettingsSearchEntry::setting && e.target &&
               qobject_cast<SettingCard*>(e.target.data()) == nullptr;
    });
    ASSERT_NE(row, all.end());
    EXPECT_FALSE(row->title.isEmpty());
    EXPECT_TRUE(row->path.startsWith(QStringLiteral("Shortcuts / ")));
}

TEST_F(SearchDialog, AChosenResultUnfoldsItsSectionAndIsHighlighted)
{
    SettingsDialog& d = make_dialog();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    d.build_all_pages();
    // Every folded section of every page can be opened by the search.
    const QList<SettingExpander*> expanders = d.findChildren<SettingExpander*>();
    ASSERT_FALSE(expanders.isEmpty());
    for (SettingExpander* expander : expanders)
        EXPECT_NE(search_revealer(expander->body), nullptr) << expander->header_card->title_label->text().toStdString();
    const std::vector<SettingsSearchEntry> all = d.search_entries();
    const SettingsSearchEntry* folded = find(all, QStringLiteral("When a Pinned Image Is Created"));
    ASSERT_NE(folded, nullptr);
    ASSERT_TRUE(folded->target);

    // Fold the auto-save section the card sits in; it stays findable.
    SettingExpander* expander = nullptr;
    for (QWidget* w = folded->target; w && !expander; w = w->parentWidget())
        expander = qobject_cast<SettingExpander*>(w);
    ASSERT_NE(expander, nullptr);
    expander->setExpanded(false, false);
    ASSERT_TRUE(is_explicitly_hidden(expander->body));
    EXPECT_NE(find(d.search_entries(), QStringLiteral("When a Pinned Image Is Created")), nullptr);

    d.open_search_entry(*folded);
    EXPECT_EQ(page_stack(d)->currentIndex(), kGeneral);
    EXPECT_TRUE(expander->isExpanded());
    ASSERT_TRUE(wait_until([&] { return row_flash_of(d); }));
    QPointer<RowFlash> first = row_flash_of(d);
    EXPECT_EQ(first->target, folded->target);
    auto* area = qobject_cast<QScrollArea*>(page_stack(d)->currentWidget());
    ASSERT_NE(area, nullptr);
    const QRect shown = QRect(folded->target->mapTo(area->viewport(), QPoint(0, 0)), folded->target->size());
    EXPECT_TRUE(area->viewport()->rect().contains(shown));

    // A second choice within the hold removes the first highlight at once.
    const SettingsSearchEntry* other = find(all, QStringLiteral("Save Folder"));
    ASSERT_NE(other, nullptr);
    d.open_search_entry(*other);
    ASSERT_TRUE(wait_until([&] { return row_flash_of(d) && row_flash_of(d) != first; }));
    EXPECT_TRUE(first.isNull());

    // A page entry, or one whose target is gone, only shows the page.
    SettingsSearchEntry gone = *other;
    gone.target = nullptr;
    gone.page_index = 3;
    gone.page_key = QStringLiteral("appearance");
    d.open_search_entry(gone);
    EXPECT_EQ(page_stack(d)->currentIndex(), 3);
}

// The popup with results and with "No matching settings", and a highlighted setting, in both
// themes at 100 % and 150 %.
// A card whose description has two lines ("On: …", "Off: …") shows it as one line on its result
// row, below the title: nothing is painted in the row's bottom padding, where the second of two
// lines centred on the description's line would reach.
TEST_F(SearchDialog, ADescriptionOfTwoLinesStaysOnItsLine)
{
    SettingsDialog& d = make_dialog();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    LineEdit* edit = search_box_of(d)->line_edit();
    edit->setFocus();
    edit->setText(QStringLiteral("drawing tools on pin"));
    ASSERT_TRUE(wait_until([&] { return search_box_of(d)->loaded() && search_box_of(d)->popup()->isVisible(); }));
    QListWidget* list = search_box_of(d)->popup()->list;
    const QList<QListWidgetItem*> rows =
        list->findItems(QStringLiteral("*"), Qt::MatchWildcard); // every row, whatever its display text
    const auto row = std::find_if(rows.begin(), rows.end(), [](const QListWidgetItem* item) {
        return item->data(kResultTitleRole).toString() == QStringLiteral("Auto-show Drawing Tools on Pin");
    });
    ASSERT_NE(row, rows.end());
    ASSERT_TRUE((*row)->data(kResultDescriptionRole).toString().contains(u'\n'));
    const QRect rect = list->visualItemRect(*row);
    const QImage image = list->viewport()->grab(rect).toImage();
    // Ink: any pixel unlike the row's own background, sampled where no text is drawn.
    const QColor background = image.pixelColor(dialog_px(6), image.height() / 2);
    const auto inked = [&](int y) {
        for (int x = dialog_px(14); x < image.width() / 2; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                60)
                return true;
        }
        return false;
    };
    // The row's own rectangle ends 1 above the item's edge; below it shows the list.
    const int row_bottom = image.height() - 1 - dialog_px(1);
    const int description_bottom = row_bottom - dialog_px(8);
    for (int y = description_bottom + 1; y <= row_bottom; ++y)
        EXPECT_FALSE(inked(y)) << "ink at row " << y << " of " << image.height();
    EXPECT_TRUE(inked(description_bottom - dialog_px(6))) << "no description painted";
}

TEST_F(SearchDialog, PicturesLightAndDarkAtTwoScales)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the pictures";
    UIThemeManager* themes = UIThemeManager::instance();
    QList<GalleryShot> shots;
    for (const int percent : {100, 150}) {
        DialogScaleManager::instance()->set_percent(percent);
        for (const char* mode : {"light", "dark"}) {
            themes->set_mode(QString::fromLatin1(mode), false);
            SettingsDialog& d = make_dialog();
            d.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
            const QString label = QStringLiteral("%1, %2 %").arg(QLatin1String(mode)).arg(percent);
            LineEdit* edit = search_box_of(d)->line_edit();
            edit->setFocus();
            edit->setText(QStringLiteral("capture"));
            ASSERT_TRUE(
                wait_until([&] { return search_box_of(d)->loaded() && search_box_of(d)->popup()->isVisible(); }));
            shots.push_back({QStringLiteral("Results, ") + label, d.grab().toImage()});

            edit->setText(QStringLiteral("zzzz"));
            ASSERT_TRUE(wait_until([&] { return search_box_of(d)->popup()->isVisible(); }));
            shots.push_back({QStringLiteral("No matching settings, ") + label, d.grab().toImage()});

            edit->setText(QStringLiteral("save folder"));
            ASSERT_TRUE(wait_until([&] { return search_box_of(d)->popup()->isVisible(); }));
            QTest::keyClick(edit, Qt::Key_Return);
            ASSERT_TRUE(wait_until([&] { return row_flash_of(d); }));
            shots.push_back({QStringLiteral("Highlighted result, ") + label, d.grab().toImage()});
            dialog.reset();
        }
    }
    DialogScaleManager::instance()->set_percent(100);
    themes->set_mode(QStringLiteral("light"), false);
    const QImage page = compose_gallery_page(QStringLiteral("Settings search"), shots);
    ASSERT_TRUE(page.save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("settings_search.png"))));
}

} // namespace
} // namespace velqa::test
