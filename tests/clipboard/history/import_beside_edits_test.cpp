// What a user does in the history window and the manage dialog while an import from CSV runs,
// each met by an import held between two of its steps (the test's hold file), so that the import
// provably runs while the operation does: the operations that would cut through the import refuse
// and say why, the others are done at once; afterwards every item of the user's is there, the
// import's rows are stored whole, and its message counts what is stored. A refusal's box left open
// does not hold the import's outcome back.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_actions.h"
#include "clipboard/history/history_commands.h"
#include "clipboard/history/history_edits.h"
#include "clipboard/manage/manage_context.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_group_fields.h"
#include "clipboard/manage/manage_group_form.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_import_export.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/theme/theme_manager.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/file_dialog_choice.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using velqa::StandardDialog;
using velqa::clipboard::ClipboardGroup;
using velqa::clipboard::ClipboardItem;
using velqa::clipboard::ClipboardWindow;
using velqa::clipboard::FilterRule;
using velqa::clipboard::HistoryMenu;
using velqa::clipboard::ManageDialog;

// More rows than one step stores, so that the hold after the first step finds the import running.
constexpr int kHeldImportRows = 6000;
const QString kImportBusy =
    QStringLiteral("An import from CSV is still running. Wait until it has finished, or cancel it, and try again.");

// The visible message box whose text starts so, if one is up.
StandardDialog* shown_box(const QString& text_start)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<StandardDialog*>(widget);
        if (box && box->isVisible() && box->text_label->text().startsWith(text_start))
            return box;
    }
    return nullptr;
}

bool click_button(QWidget* dialog, const QString& label)
{
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
        if (button->text() == label && button->isVisible()) {
            button->click();
            return true;
        }
    return false;
}

// Steps taken in order from a polling timer, each when it says it is done: no step waits inside
// another window's event loop, so the import's windows come and go while the steps run. Past its
// deadline it gives up: give_up lets the import go, and every dialog that shows is closed, so
// that the import's own loop ends and the test fails instead of hanging.
class Script {
  public:
    Script(std::vector<std::function<bool()>> steps, std::function<void()> give_up)
        : steps_(std::move(steps)), give_up_(std::move(give_up)),
          deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(60))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start(10);
    }
    bool done() const { return next_ == steps_.size(); }
    bool gave_up() const { return gave_up_; }
    std::size_t reached() const { return next_; }

  private:
    void tick()
    {
        if (gave_up_ || std::chrono::steady_clock::now() > deadline_) {
            if (!gave_up_)
                give_up_();
            gave_up_ = true;
            if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                modal->reject();
            return;
        }
        while (next_ < steps_.size() && steps_[next_]())
            ++next_;
        if (next_ == steps_.size())
            timer_.stop();
    }

    std::vector<std::function<bool()>> steps_;
    std::function<void()> give_up_;
    std::chrono::steady_clock::time_point deadline_;
    bool gave_up_ = false;
    std::size_t next_ = 0;
    QTimer timer_;
};

// Public: the operations' table reaches the window, the dialog and the user's groups through it.
class ImportBesideEdits : public velqa::test::ManagerTest {
  public:
    void SetUp() override
    {
        ManagerTest::SetUp();
        world().settings->set_value(QStringLiteral("clipboard_auto_paste"), false);
        velqa::clipboard::ThemeManager::instance()->set_theme(QStringLiteral("light"));
        ASSERT_TRUE(velqa::set_language(QStringLiteral("en")));
        hold = folder.filePath(QStringLiteral("hold"));
        qputenv("VELQA_TEST_IMPORT_HOLD", QFile::encodeName(hold));
        mine_group =
            manager().create_group(QStringLiteral("Mine"), std::nullopt, std::nullopt, 0, std::nullopt).value();
        import_group = manager().create_group(QStringLiteral("B"), std::nullopt, std::nullopt, 0, std::nullopt).value();
        // The user's own: pinned in the history, in a group of their own, and in the import's group.
        mine = {add(QStringLiteral("mine pinned")), add(QStringLiteral("mine in Mine")),
                add(QStringLiteral("mine in B"))};
        ASSERT_TRUE(manager().toggle_pin(mine[0]));
        ASSERT_TRUE(manager().move_item_to_group(mine[1], mine_group));
        ASSERT_TRUE(manager().move_item_to_group(mine[2], import_group));
        window = std::make_unique<ClipboardWindow>();
        window->show();
        ASSERT_TRUE(
            velqa::test::wait_until([&] { return window->windowHandle() && window->windowHandle()->isExposed(); }));
        dialog = ManageDialog::instance(&manager());
        dialog->show_and_raise();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        dialog->parts().groups->import_export_button()->click();
    }
    void TearDown() override
    {
        qunsetenv("VELQA_TEST_IMPORT_HOLD");
        window.reset();
        ManageDialog::destroy_instance();
        world().settings->set_value(QStringLiteral("clipboard_history_limit"), 1000);
        ManagerTest::TearDown();
    }

    std::optional<qint64> group_named(const QString& name) const
    {
        for (const ClipboardGroup& group : manager().groups())
            if (group.name == name)
                return group.id;
        return std::nullopt;
    }
    static QList<ClipboardItem> all_items()
    {
        return manager().history_page(0, 1000000, std::nullopt, FilterRule{}, std::nullopt, std::nullopt, false);
    }
    static qint64 stored_with_prefix(const QString& prefix)
    {
        const QList<ClipboardItem> items = all_items();
        return std::count_if(items.begin(), items.end(),
                             [&](const ClipboardItem& item) { return item.content.startsWith(prefix); });
    }
    // An item the held import has stored already.
    qint64 imported_item(const QString& prefix) const
    {
        for (const ClipboardItem& item : manager().group_items(group_named(QStringLiteral("B")), 0, 100000))
            if (item.content.startsWith(prefix))
                return item.id;
        ADD_FAILURE() << "the held import stored nothing";
        return 0;
    }
    QString write_rows(const QString& prefix) const
    {
        const QString path = folder.filePath(QStringLiteral("rows.csv"));
        QByteArray bytes = "Group,Content,Title\r\n";
        for (int k = 0; k < kHeldImportRows; ++k)
            bytes += "B," + prefix.toUtf8() + " row " + QByteArray::number(k) + ",\r\n";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
        return path;
    }
    void set_hold(bool on) const
    {
        QFile file(hold);
        if (on) {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(file.remove());
        }
    }

    QString hold;
    qint64 mine_group = 0;
    qint64 import_group = 0;
    QList<qint64> mine;
    std::unique_ptr<ClipboardWindow> window;
    ManageDialog* dialog = nullptr;
};

// One operation a user can start beside the import, as the window or dialog runs it.
struct Operation {
    const char* name;
    // Answered Yes when the operation asks first.
    bool asks;
    // Refused with the import's reason, changing nothing.
    bool refused;
    // Of the import's rows, those the operation itself takes from the store.
    qint64 rows_taken;
    std::function<void(ImportBesideEdits&, const QString& prefix)> run;
};

TEST_F(ImportBesideEdits, EachOperationBesideARunningImportKeepsTheUsersItemsAndTheCount)
{
    using Fixture = ImportBesideEdits;
    const auto b = [](Fixture& f) { return f.group_named(QStringLiteral("B")).value_or(0); };
    const auto host = [](Fixture& f) -> velqa::clipboard::HistoryCommandHost& { return *f.window->actions(); };
    const auto group_row = [host](Fixture& f, qint64 group_id, const char* id) {
        const std::function<void()> run =
            velqa::clipboard::history_menu_handler(host(f), HistoryMenu::group, {group_id}, QString::fromLatin1(id));
        ASSERT_TRUE(run) << id;
        run();
    };
    const std::vector<Operation> operations = {
        {"the history's Delete Group", false, true, 0,
         [&](Fixture& f, const QString&) { group_row(f, b(f), "delete_group"); }},
        // Each would open a form of the manage dialog, which the import's progress window holds.
        {"the history's Edit Group", false, true, 0,
         [&](Fixture& f, const QString&) { group_row(f, b(f), "edit_group"); }},
        {"the group bar's Manage Groups", false, true, 0,
         [](Fixture& f, const QString&) {
             emit f.window->findChild<velqa::clipboard::GroupBar*>()->manage_groups_requested();
         }},
        {"the manage dialog's Delete Group", false, true, 0,
         [&](Fixture& f, const QString&) { f.dialog->parts().lists->delete_group(b(f)); }},
        {"the manage dialog's rename", false, true, 0,
         [&](Fixture& f, const QString&) {
             const velqa::clipboard::ManageParts& parts = f.dialog->parts();
             parts.group_form->show_edit(b(f));
             parts.group_fields->name_edit()->setText(QStringLiteral("B renamed"));
             parts.group_form->save();
         }},
        {"the manage dialog's export", false, true, 0,
         [](Fixture& f, const QString&) { f.dialog->parts().import_export->export_csv(); }},
        {"the history's group moved up", false, false, 0,
         [&](Fixture& f, const QString&) { group_row(f, b(f), "move_group_up"); }},
        {"an item of the import deleted", true, false, 1,
         [&](Fixture& f, const QString& prefix) { host(f).delete_item_asked(f.imported_item(prefix)); }},
        {"an item of the import pinned", false, false, 0,
         [&](Fixture& f, const QString& prefix) { host(f).toggle_pinned_on_top(f.imported_item(prefix)); }},
        {"an item of the import moved to another group", false, false, 0,
         [&](Fixture& f, const QString& prefix) { host(f).move_item_to(f.imported_item(prefix), f.mine_group); }},
        {"an item of the import out of its group", false, false, 0,
         [&](Fixture& f, const QString& prefix) { host(f).move_item_to(f.imported_item(prefix), std::nullopt); }},
        {"an item of the import edited", false, false, 0,
         [](Fixture& f, const QString& prefix) {
             f.window->controller()->edits().update_item(f.imported_item(prefix), prefix + QStringLiteral(" edited"));
         }},
        {"the history cleared", true, false, 0,
         [](Fixture& f, const QString&) { f.window->controller()->edits().clear_history(f.window.get()); }},
        {"the history limit lowered", false, false, 0,
         [](Fixture&, const QString&) {
             world().settings->set_value(QStringLiteral("clipboard_history_limit"), 1);
             manager().apply_settings();
         }},
    };
    int round = 0;
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        world().settings->set_value(QStringLiteral("clipboard_history_limit"), 1000);
        manager().apply_settings();
        const QString prefix = QStringLiteral("import %1").arg(++round);
        const QString file = write_rows(prefix);
        set_hold(true);
        QString refusal;
        QString outcome;
        bool outcome_beside_refusal = false;
        bool ran = false;
        const qsizetype groups_before = manager().groups().size();
        Script script({
                          [&] {
                              auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                              if (!chooser || !chooser->isVisible())
                                  return false;
                              velqa::test::choose_in_file_dialog(chooser, file);
                              chooser->QDialog::accept();
                              return true;
                          },
                          // Held after its first step: rows of its own are in the group, the rest still to come.
                          [&] {
                              if (stored_with_prefix(prefix) == 0)
                                  return false;
                              QTimer::singleShot(0, [&] {
                                  operation.run(*this, prefix);
                                  ran = true;
                              });
                              return true;
                          },
                          [&] {
                              if (!operation.asks)
                                  return true;
                              StandardDialog* question = shown_box(QStringLiteral("Are you sure"));
                              return question && click_button(question, QStringLiteral("Yes"));
                          },
                          [&] {
                              if (!operation.refused)
                                  return ran;
                              if (StandardDialog* box = shown_box(kImportBusy))
                                  refusal = box->text_label->text();
                              return !refusal.isEmpty();
                          },
                          [&] {
                              set_hold(false);
                              return true;
                          },
                          [&] {
                              StandardDialog* box = shown_box(QStringLiteral("Imported "));
                              if (!box)
                                  return false;
                              outcome = box->text_label->text();
                              outcome_beside_refusal = bool(shown_box(kImportBusy));
                              box->accept();
                              return true;
                          },
                          [&] {
                              if (StandardDialog* box = shown_box(kImportBusy))
                                  box->accept();
                              return true;
                          },
                      },
                      [&] { QFile::remove(hold); });
        QPushButton* import_button = nullptr;
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>())
            if (candidate->text() == QStringLiteral("Import from CSV"))
                import_button = candidate;
        if (!import_button) {
            dialog->parts().groups->import_export_button()->click();
            for (QPushButton* candidate : dialog->findChildren<QPushButton*>())
                if (candidate->text() == QStringLiteral("Import from CSV"))
                    import_button = candidate;
        }
        ASSERT_TRUE(import_button);
        import_button->click();
        EXPECT_FALSE(script.gave_up()) << "stopped at step " << script.reached();
        if (script.gave_up())
            continue;

        EXPECT_EQ(refusal.isEmpty(), !operation.refused) << refusal.toStdString();
        if (operation.refused) {
            EXPECT_TRUE(outcome_beside_refusal) << "the outcome waited for the refusal's box";
        }
        for (const qint64 id : mine)
            EXPECT_TRUE(manager().item(id)) << "the user's item " << id << " is gone";
        const qint64 stored = stored_with_prefix(prefix);
        EXPECT_EQ(stored, kHeldImportRows - operation.rows_taken);
        EXPECT_EQ(outcome.section(QLatin1Char('\n'), 0, 0), QStringLiteral("Imported %1 items.").arg(stored));
        if (operation.refused) {
            EXPECT_EQ(manager().groups().size(), groups_before) << "a refused operation changed the groups";
        }
    }
}

} // namespace
