// Selected-text translation on the test desktop, end to end: a real text field's selection is
// read from the X server with the window that holds it, which proves it came from the window in
// front, and the popup at the pointer shows the engine stand-in's translation; a selection held
// by another program, or marked secret, never leaves.
#include "tests/support/wait_until.h"
#include "tests/translation/standin.h"
#include "tests/translation_ui/test_settings.h"
#include "translation_ui/smart_translation_controller.h"
#include "translation_ui/translation_manager.h"
#include "translation_ui/translation_popup.h"
#include "ui/kit/text_edit.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// A password field as password managers have it: its selection carries the secret mark.
class SecretField : public QLineEdit {
  public:
    explicit SecretField(const QString& text) : QLineEdit(text)
    {
        connect(this, &QLineEdit::selectionChanged, this, [this] {
            auto* data = new QMimeData;
            data->setText(selectedText());
            data->setData("x-kde-passwordManagerHint", "secret");
            QGuiApplication::clipboard()->setMimeData(data, QClipboard::Selection);
        });
    }
};

// Selects the whole field as a user does from the keyboard, which makes it PRIMARY's owner.
void select_all_by_keys(QLineEdit& field)
{
    QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
}

class SelectionDesktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(standin.started());
        standin.reset();
        QSettings* store = settings->store();
        store->clear();
        store->setValue("translation/active_provider", "deepl");
        store->setValue("app/deepl_api_key", test::standin_config("deepl").value("api_key"));
    }
    void TearDown() override { TranslationManager::shutdown(); }

    TranslationPopup* shown_popup()
    {
        const bool up = test::wait_until([] {
            auto* popup = TranslationManager::has_instance() ? TranslationManager::instance()->popup() : nullptr;
            return popup && popup->isVisible();
        });
        return up ? TranslationManager::instance()->popup() : nullptr;
    }

    test::StandIn standin;
    ToolSettingsManager* settings = test::translation_settings(); // before the controller reads it
    SmartTranslationController controller;
};

TEST_F(SelectionDesktop, TheHotkeyOverASelectionTranslatesItAtThePointer)
{
    QLineEdit field("Hello world");
    field.resize(300, 40);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    select_all_by_keys(field);
    ASSERT_TRUE(
        test::wait_until([] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == "Hello world"; }));
    const QPoint anchor = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(200, 150);
    QCursor::setPos(anchor);
    ASSERT_TRUE(test::wait_until([&] { return QCursor::pos() == anchor; }));

    controller.probe_selection();
    TranslationPopup* popup = shown_popup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->source_edit->toPlainText(), "Hello world");
    EXPECT_EQ(popup->width(), 420);
    EXPECT_EQ(popup->pos(), anchor + QPoint(14, 22));
    ASSERT_TRUE(
        test::wait_until([&] { return popup->result_edit->toPlainText() == QString::fromUtf8("你好，世界"); }, 20000))
        << popup->result_edit->toPlainText().toStdString();
    ASSERT_EQ(standin.requests("deepl").size(), 1);

    // Another program's selection while the field is in front stays home.
    TranslationManager::shutdown();
    QProcess other;
    other.start(QStringLiteral("xclip"), {"-quiet", "-selection", "primary", "-i"});
    other.write("another program's text");
    other.closeWriteChannel();
    ASSERT_TRUE(test::wait_until(
        [] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == "another program's text"; }));
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    controller.probe_selection();
    popup = shown_popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->source_edit->toPlainText().isEmpty());
    EXPECT_EQ(standin.requests("deepl").size(), 1);
    other.kill();
    other.waitForFinished(5000);
}

TEST_F(SelectionDesktop, APasswordManagersCopyNeverLeaves)
{
    SecretField field("hunter2");
    field.resize(300, 40);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.selectAll();
    ASSERT_TRUE(test::wait_until([] { return QGuiApplication::clipboard()->text(QClipboard::Selection) == "hunter2"; }))
        << "the field holds the selection";
    controller.probe_selection();
    TranslationPopup* popup = shown_popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->source_edit->toPlainText().isEmpty());
    EXPECT_EQ(standin.requests("deepl").size(), 0);
}

} // namespace
} // namespace velqa
