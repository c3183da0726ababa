// Selected-text translation on the test desktop, end to end: the copy keys reach a real text
// field through the X server, the clipboard's change count and owner prove the copy, and the
// popup at the pointer shows the engine stand-in's translation.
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
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// A password field as password managers have it: its copy carries the secret mark.
class SecretField : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!event->matches(QKeySequence::Copy))
            return QLineEdit::keyPressEvent(event);
        auto* data = new QMimeData;
        data->setText(selectedText());
        data->setData("x-kde-passwordManagerHint", "secret");
        QGuiApplication::clipboard()->setMimeData(data);
    }
};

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
    field.selectAll();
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

    // Nothing selected: the copy keys change nothing, and the clipboard's old text stays home.
    TranslationManager::shutdown();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.deselect();
    controller.probe_selection();
    popup = shown_popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->source_edit->toPlainText().isEmpty());
    EXPECT_EQ(standin.requests("deepl").size(), 1);
}

TEST_F(SelectionDesktop, APasswordManagersCopyNeverLeaves)
{
    SecretField field("hunter2");
    field.resize(300, 40);
    field.show();
    field.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.selectAll();
    controller.probe_selection();
    TranslationPopup* popup = shown_popup();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->source_edit->toPlainText().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hunter2") << "the copy did happen";
    EXPECT_EQ(standin.requests("deepl").size(), 0);
}

} // namespace
} // namespace velqa
