// Selected-text translation over a scripted copier: which copies are trusted, what the popup
// then shows, the keys still held by the hotkey, clipboard-history items, repeated hotkeys and
// text handed in directly; and where the system keeps the selection, which selections are
// trusted without a keystroke.
#include "platform/fake/fake_integration.h"
#include "tests/support/wait_until.h"
#include "tests/translation_ui/test_settings.h"
#include "translation_ui/smart_translation_controller.h"
#include "translation_ui/speech_service.h"
#include "translation_ui/translation_manager.h"
#include "translation_ui/translation_popup.h"
#include "ui/kit/text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Runs the selection controller against a fake copier and checks which text reaches the popup's
// source box. A test arranges what the copy keys do, or which selection the system keeps, calls
// probe_selection and waits for the popup; an empty box means that nothing was accepted. The
// copier's change counter and owner are the proof of a copy, with the owner compared to the
// process in front. The table tests shut the TranslationManager down after each case, because the
// next wait would otherwise find the popup of the case before.
constexpr std::int64_t kFront = 4242;

// The members are public because the case lambdas take a Selection&, and a test class derived from
// it could not reach protected members through such a reference.
class Selection : public ::testing::Test {
  public:
    // The table tests also call this by hand before each case, so it must bear repeating. It
    // leaves the fake copier's state alone, and a test that changes that state between cases
    // resets it itself.
    void SetUp() override
    {
        test::translation_settings()->store()->clear();
        // A marker: if the popup took the clipboard without a proven copy, this text would turn up
        // in its source box.
        QApplication::clipboard()->setText("held before the hotkey");
        fake.windows->foreground_pid = kFront;
    }
    void TearDown() override
    {
        TranslationManager::shutdown();
        delete SpeechService::instance();
    }
    // What the application in front does with the copy keys: it copies `text`, as `owner`.
    void copies(const QString& text, std::int64_t owner = kFront, bool secret = false)
    {
        // The arguments are captured by value because the lambda runs later, when the keys are
        // sent and this call has long returned.
        fake.selection_copy_service->on_copy = [this, text, owner, secret] {
            auto* data = new QMimeData;
            data->setText(text);
            if (secret)
                data->setData("x-kde-passwordManagerHint", "secret");
            // The clipboard takes ownership of the data object.
            QApplication::clipboard()->setMimeData(data);
            ++fake.selection_copy_service->changes;
            fake.selection_copy_service->owner = owner;
        };
    }
    // The source box of the popup once it is up; empty for the popup opened for typing.
    std::optional<QString> popup_source()
    {
        // No popup in time gives nullopt, which equals no expected text, so a missing popup cannot
        // pass for one opened for typing. has_instance() is asked first, so the polling does not
        // call instance() before there is a manager.
        if (!test::wait_until([] {
                auto* popup = TranslationManager::has_instance() ? TranslationManager::instance()->popup() : nullptr;
                return popup && popup->isVisible();
            }))
            return std::nullopt;
        return TranslationManager::instance()->popup()->source_edit->toPlainText();
    }

    platform::FakeIntegration fake;
    ToolSettingsManager* settings = test::translation_settings(); // before the controller reads it
    SmartTranslationController controller;
};

TEST_F(Selection, OnlyAProvenCopyIsTranslated)
{
    struct Case {
        const char* name;
        std::function<void(Selection&)> arrange;
        QString shown;
    };
    // An empty expected text stands for a popup opened for typing. The text, its owner and its
    // mark all count: the same "Hello world" is taken from process 4242 and refused from 4243 or
    // from owner 0.
    const Case cases[] = {
        {"copied by the application in front", [](Selection& s) { s.copies(" Hello world "); }, "Hello world"},
        {"nothing copied: the old clipboard stays", [](Selection&) {}, ""},
        {"copied by another program", [](Selection& s) { s.copies("Hello world", kFront + 1); }, ""},
        {"owner unknown", [](Selection& s) { s.copies("Hello world", 0); }, ""},
        {"marked secret", [](Selection& s) { s.copies("hunter2", kFront, true); }, ""},
        {"white space only", [](Selection& s) { s.copies("  \n "); }, ""},
        {"hotkey keys held a while",
         [](Selection& s) {
             s.fake.selection_copy_service->held_polls = 3;
             s.copies("Hello world");
         },
         "Hello world"},
        {"keys cannot be sent", [](Selection& s) { s.fake.selection_copy_service->can_send = false; }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Without this reset the case where nothing is copied would replay the copy of the case
        // before it.
        fake.selection_copy_service->on_copy = nullptr;
        fake.selection_copy_service->owner.reset();
        fake.selection_copy_service->can_send = true;
        c.arrange(*this);
        controller.probe_selection();
        EXPECT_EQ(popup_source(), c.shown);
        TranslationManager::shutdown();
    }
}

TEST_F(Selection, AKeptSelectionIsTrustedOnlyFromTheWindowInFrontAndNoKeysAreSent)
{
    constexpr platform::NativeWindow kFrontWindow = 0x4400001;
    struct Case {
        const char* name;
        std::optional<platform::SelectedText> selection;
        QString shown;
    };
    const Case cases[] = {
        {"held by the window in front", platform::SelectedText{" Hello world ", kFrontWindow, false}, "Hello world"},
        {"held by another window", platform::SelectedText{"Hello world", kFrontWindow + 1, false}, ""},
        {"holder unknown", platform::SelectedText{"Hello world", 0, false}, ""},
        {"marked secret", platform::SelectedText{"hunter2", kFrontWindow, true}, ""},
        {"white space only", platform::SelectedText{" \n ", kFrontWindow, false}, ""},
        {"nothing selected", std::nullopt, ""},
    };
    // Set once for all cases, as SetUp does not touch it. From here on the probe reads the kept
    // selection instead of sending keys.
    fake.selection_copy_service->keeps = true;
    fake.windows->active = kFrontWindow;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        fake.selection_copy_service->selection = c.selection;
        controller.probe_selection();
        EXPECT_EQ(popup_source(), c.shown);
        // The counter is not reset between cases, so a keystroke sent in an earlier one would show
        // here too.
        EXPECT_EQ(fake.selection_copy_service->copies_sent, 0);
        TranslationManager::shutdown();
    }
}

TEST_F(Selection, WithMonitoringTheFirstItemAfterTheKeysIsTheCopy)
{
    controller.monitoring_check = [] { return true; };
    struct Case {
        const char* name;
        QString type;
        QString content;
        bool proven;
        QString shown;
    };
    const Case cases[] = {
        {"text", "text", " Hello ", true, "Hello"},
        {"image", "image", "", true, ""},
        {"white space", "text", "  ", true, ""},
        {"an item the copy did not make", "text", "Hello", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Only the proof of the copy is arranged here. The text itself arrives through
        // on_clipboard_item, and the clipboard keeps its old content.
        fake.selection_copy_service->on_copy = [&] {
            // By the last case the owner is still kFront from those before it, so the counter that
            // does not move is what tells the item apart.
            if (!c.proven)
                return;
            ++fake.selection_copy_service->changes;
            fake.selection_copy_service->owner = kFront;
        };
        controller.probe_selection();
        // An item before the keystrokes is not the copy.
        controller.on_clipboard_item("text", "too early");
        ASSERT_TRUE(test::wait_until([&] { return fake.selection_copy_service->copies_sent > 0; }));
        controller.on_clipboard_item(c.type, c.content);
        EXPECT_EQ(popup_source(), c.shown);
        // Back to zero, or the next case's wait for the keystrokes would end at once and its item
        // would arrive too early.
        fake.selection_copy_service->copies_sent = 0;
        TranslationManager::shutdown();
    }
}

TEST_F(Selection, WithMonitoringAndNoItemTheTimeOutOpensThePopupForTyping)
{
    controller.monitoring_check = [] { return true; };
    // The copy is proven and its text is on the clipboard, but no history item is delivered. With
    // monitoring on, that text is not used.
    copies("Hello");
    controller.probe_selection();
    EXPECT_EQ(popup_source(), "");
}

TEST_F(Selection, ASecondHotkeyReplacesTheFirstProbe)
{
    copies("Hello world");
    controller.probe_selection();
    controller.probe_selection();
    EXPECT_EQ(popup_source(), "Hello world");
    // One copy for two probes: the first was dropped before it sent its keys.
    EXPECT_EQ(fake.selection_copy_service->copies_sent, 1);
}

TEST_F(Selection, HandedInTextSkipsTheKeystrokesAndBlankTextChangesNothing)
{
    copies("from the clipboard");
    controller.probe_selection();
    // Handed in while the probe is still under way: blank text must neither cancel that probe nor
    // open a popup of its own.
    controller.translate_selection("   ");
    EXPECT_EQ(popup_source(), "from the clipboard");
    EXPECT_EQ(fake.selection_copy_service->copies_sent, 1);
    TranslationManager::shutdown();

    controller.translate_selection(" pinned text ");
    EXPECT_EQ(popup_source(), "pinned text");
    // Still the one copy from the probe above, so the handed-in text sent no keys.
    EXPECT_EQ(fake.selection_copy_service->copies_sent, 1);
    SelectionTranslator* translator = qobject_cast<SelectionTranslator*>(&controller);
    EXPECT_EQ(translator, controller.hotkey().translator);
}

} // namespace
} // namespace velqa
