// The storage page over a real clipboard store: its Change button moves the whole history into
// the chosen folder and the page then shows that folder.
#include "manager_fixture.h"
#include "memory_kit_settings.h"
#include "tests/support/file_dialog_choice.h"
#include "wait_until.h"

#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/ui_theme_manager.h"
#include "welcome/storage_page.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>

#include <vector>

namespace velqa::test {
namespace {

class StorageClipboard : public ManagerTest {
  protected:
    void SetUp() override
    {
        // Static because the theme manager is initialised once per process with a pointer to it,
        // so it has to outlive the single test.
        static MemoryKitSettings kit;
        static bool themed = false;
        if (!themed) {
            UIThemeManager::instance()->init(&kit, qApp);
            themed = true;
        }
        set_language(QStringLiteral("zh"));
        // GoogleTest calls only this override, so the base set-up has to be run from here.
        ManagerTest::SetUp();
    }
};

// Answers the next folder chooser with folder as soon as it shows.
void choose_folder_when_asked(const QString& folder)
{
    // A timer also fires inside a nested event loop, so the answer comes even if the click that
    // opens the chooser does not return until it closes.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, folder] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* chooser = qobject_cast<QFileDialog*>(window);
            if (!chooser || !chooser->isVisible())
                continue;
            // Deferred because this code runs from the timer's own signal.
            poll->deleteLater();
            // Opens the parent folder, where the target is an entry that can be selected.
            chooser->setDirectory(QFileInfo(folder).absolutePath());
            velqa::test::choose_in_file_dialog(chooser, folder);
            static_cast<QDialog*>(chooser)->accept(); // the chooser's own accept takes the selection
            return;
        }
    });
    poll->start(20);
}

TEST_F(StorageClipboard, ChangeMovesEveryItemAndShowsTheNewFolder)
{
    // Kept in the order of adding, so ids[i] belongs to "item i" when the contents are compared
    // after the move.
    std::vector<qint64> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(add(QStringLiteral("item %1").arg(i)));
    StoragePage page(*world().settings);
    EXPECT_EQ(page.clipboard_path_edit->text(), QDir::toNativeSeparators(folder.path()));

    const QString target = folder.filePath(QStringLiteral("moved"));
    QDir().mkpath(target);
    // Has to be armed before the click, which may block while the chooser is open.
    choose_folder_when_asked(target);
    page.clipboard_folder_button->click();
    // The changed path is the sign that the move went through; it may come after click() has
    // returned.
    ASSERT_TRUE(wait_until([&] { return page.clipboard_path_edit->text() == QDir::toNativeSeparators(target); }, 20000))
        << page.clipboard_path_edit->text().toStdString();
    EXPECT_EQ(page.clipboard_path_edit->toolTip(), page.clipboard_path_edit->text());
    // The items are read only once the manager reports itself available again.
    ASSERT_TRUE(wait_until([&] { return manager().is_available(); }));
    EXPECT_EQ(manager().database_path().value_or(QString()), QDir::toNativeSeparators(target + "/clipboard.db"));
    // Looking items up by their old ids shows that the move kept both ids and contents.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto item = manager().item(ids[i]);
        ASSERT_TRUE(item) << i;
        EXPECT_EQ(item->content, QStringLiteral("item %1").arg(i));
    }
}

} // namespace
} // namespace velqa::test
