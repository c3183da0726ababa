// The questions the controller asks before clearing the history or deleting a group: their texts,
// a refusal that changes nothing, and a yes that keeps what must stay.
#include "clipboard/history/clipboard_controller.h"
#include "tests/clipboard/manager_fixture.h"
#include "ui/kit/standard_dialog.h"
#include "wait_until.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using velqa::StandardDialog;
using velqa::clipboard::ClipboardController;
using velqa::clipboard::ClipboardItem;

struct Question {
    QString title;
    QString text;
};

// Answers the next question once it shows: with the button of that label, or Escape for none.
void answer_next_question(Question* seen, const QString& button)
{
    // Allocated on the heap because this function returns before the question appears: the test
    // arms it first, then makes the controller call that blocks in the dialog. seen must stay
    // valid until the answer is given.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, seen, button] {
        // Any other modal widget casts to null, and the timer simply tries again on its next tick.
        auto* dialog = qobject_cast<StandardDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // deleteLater() because the timer is still inside its own timeout signal; stop() keeps it
        // from ticking again while the answer is handled, so one call answers one question.
        timer->deleteLater();
        timer->stop();
        *seen = {dialog->title_label->text(), dialog->text_label->text()};
        if (button.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        for (QAbstractButton* candidate : dialog->findChildren<QAbstractButton*>()) {
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString();
        // Dismisses the dialog even so, or the controller call would stay blocked and the test
        // would hang instead of failing.
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    timer->start();
}

class ControllerConfirm : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        parent.resize(300, 200);
        parent.show();
        ASSERT_TRUE(
            velqa::test::wait_until([&] { return parent.windowHandle() && parent.windowHandle()->isExposed(); }));
    }
    // Reads the rows the controller has loaded, not the manager's store, so a test reloads the
    // pages first when it wants the current state.
    QStringList loaded() const
    {
        QStringList contents;
        for (const ClipboardItem& item : controller.rows().items())
            contents << item.content;
        return contents;
    }

    QWidget parent;
    // Built together with the fixture, so manager() is called here before SetUp() runs.
    ClipboardController controller{&manager()};
};

TEST_F(ControllerConfirm, ClearingAsksFirstAndKeepsPinnedAndGroupedItems)
{
    const qint64 pinned = add("pinned");
    const qint64 grouped = add("grouped");
    add("loose");
    ASSERT_TRUE(manager().toggle_pin(pinned));
    ASSERT_TRUE(manager().move_item_to_group(grouped, manager().create_group("g", {}, {}, 0, {})));
    controller.pages().reload();
    const QStringList before = loaded();

    Question asked;
    answer_next_question(&asked, {});
    EXPECT_FALSE(controller.edits().clear_history(&parent));
    EXPECT_EQ(asked.title, QStringLiteral("Confirm Clear"));
    EXPECT_TRUE(asked.text.contains(QStringLiteral("Pinned items and items in groups will be kept.")))
        << asked.text.toStdString();
    // Without this reload the rows could still be the old ones and hide a clear that did happen.
    controller.pages().reload();
    EXPECT_EQ(loaded(), before) << "a refusal clears nothing";

    answer_next_question(&asked, QStringLiteral("Yes"));
    EXPECT_TRUE(controller.edits().clear_history(&parent));
    // No reload before this check: clear_history() itself must have refreshed the rows. "loose" is
    // gone; the pin and the group kept the other two.
    EXPECT_EQ(loaded(), (QStringList{"pinned", "grouped"}));
}

TEST_F(ControllerConfirm, DeletingAGroupAsksInTheCallersLanguage)
{
    const auto group = manager().create_group("doomed", {}, {}, 0, {});
    ASSERT_TRUE(group);
    // Marks each text it is given, so the expected string shows that the two sentences are
    // translated one by one and joined by a line break afterwards.
    const auto marked = [](const char* source) { return QStringLiteral("«%1»").arg(source); };

    Question asked;
    answer_next_question(&asked, {});
    EXPECT_FALSE(controller.edits().delete_group(*group, &parent, marked));
    EXPECT_EQ(asked.title, QStringLiteral("«Confirm Delete»"));
    EXPECT_EQ(asked.text, QStringLiteral("«Are you sure you want to delete this group?»\n"
                                         "«Items in the group will be moved back to clipboard history.»"));
    // Asked of the manager itself, so it shows that the group is still there, whatever the
    // controller returned.
    EXPECT_EQ(manager().groups().size(), 1);

    answer_next_question(&asked, QStringLiteral("Yes"));
    EXPECT_TRUE(controller.edits().delete_group(*group, &parent, {}));
    EXPECT_EQ(asked.title, QStringLiteral("Confirm Delete")) << "without a translation, the source texts";
    EXPECT_TRUE(manager().groups().isEmpty());
}

} // namespace
