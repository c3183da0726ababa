// The quick-edit popup: the result of each ending, the shortcuts read at open, the mend for a
// second open, focus loss to another window, its size and, with VELQA_PICTURE_DIR set, pictures.
#include "clipboard/history/quick_edit_popup.h"

#include "tests/clipboard/history/coloured_pixels.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <memory>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace quick_edit_popup_test {

// Leaves html_content empty, so the popup has no formatting to warn about; tests that want the
// hint set it themselves.
ClipboardItem quick_edit_text_item(qint64 id, const QString& text)
{
    ClipboardItem item;
    item.id = id;
    item.content = text;
    item.content_type = ContentKind::Text;
    return item;
}

// The members are public because the lambdas in the table of endings reach them through a
// QuickEditTest reference.
class QuickEditTest : public ::testing::Test {
  public:
    void SetUp() override
    {
        window_.resize(360, 500);
        // Far enough to the right that the popup, 420 wide, has room on the window's left.
        window_.move(900, 200);
        // The popup gets a lookup, not the bindings themselves, so a test can change bindings_
        // after this point and the next open sees it. An id that is not in the map gives an empty
        // string.
        popup_ = std::make_unique<QuickEditPopup>(&window_, [this](const QString& id) { return bindings_.value(id); });
        // Results are collected in order and never replaced, so a test can tell one report from
        // two.
        QObject::connect(popup_.get(), &QuickEditPopup::finished,
                         [this](const QuickEditResult& result) { results_.push_back(result); });
    }

    void open(const ClipboardItem& item)
    {
        popup_->open(item, window_.geometry().topLeft(), window_.frameGeometry(), find_theme("light").value());
    }
    QTextEdit* editor() const { return popup_->findChild<QTextEdit*>(); }
    QPushButton* button(const char* text) const
    {
        // Buttons are found by their English caption, so the interface must be in English when
        // this is used.
        for (auto* button : popup_->findChildren<QPushButton*>())
            if (button->text() == QLatin1String(text))
                return button;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    // Initialised in the class, so a test that changes a binding affects only its own fixture. The
    // values are in lower case, and tooltips show them in capitals.
    QHash<QString, QString> bindings_ = {
        {command_key_id(SettingKeyId::inapp_clipboard_edit_save), QStringLiteral("ctrl+enter")},
        {command_key_id(SettingKeyId::inapp_clipboard_edit_save_paste), QStringLiteral("ctrl+shift+enter")},
        {command_key_id(SettingKeyId::inapp_clipboard_edit_paste), QStringLiteral("alt+enter")},
    };
    QWidget window_;
    // Declared after window_, so it is destroyed first, while the window it was given still
    // exists.
    std::unique_ptr<QuickEditPopup> popup_;
    QList<QuickEditResult> results_;
};

struct Expected {
    // No text means that the edit was dropped. Only this tells Esc from Ctrl+Enter, as both report
    // paste false and save true.
    std::optional<QString> text;
    bool paste;
    bool save;
    // True when the edit ended without a key or button of its own: by commit, a second open or
    // loss of focus. It is all that tells commit from the Save button.
    bool dismissed;
};

// Uses EXPECT throughout, so one wrong field does not hide the others.
void expect_result(const QuickEditResult& result, qint64 id, const Expected& expected)
{
    EXPECT_EQ(result.item_id, id);
    EXPECT_EQ(result.text, expected.text);
    EXPECT_EQ(result.paste, expected.paste);
    EXPECT_EQ(result.save, expected.save);
    EXPECT_EQ(result.dismissed, expected.dismissed);
}

TEST_F(QuickEditTest, EachEndingReportsItsResultOnceAndHides)
{
    const QString edited = QStringLiteral("note edited");
    const struct {
        const char* what;
        // Takes the fixture as an argument, so the table needs no captures and the row acts on the
        // popup as it is when the row runs.
        std::function<void(QuickEditTest&)> end;
        Expected expected;
    } cases[] = {
        {"Ctrl+Enter",
         [](QuickEditTest& t) { QTest::keyClick(t.editor(), Qt::Key_Return, Qt::ControlModifier); },
         {edited, false, true, false}},
        {"Ctrl+Shift+Enter (keypad)",
         [](QuickEditTest& t) {
             // The keypad's key is Key_Enter with a keypad modifier, the main one is Key_Return; a
             // binding written as enter must match both.
             QTest::keyClick(t.editor(), Qt::Key_Enter, Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier);
         },
         {edited, true, true, false}},
        {"Alt+Enter",
         [](QuickEditTest& t) { QTest::keyClick(t.editor(), Qt::Key_Return, Qt::AltModifier); },
         {edited, true, false, false}},
        {"Esc",
         [](QuickEditTest& t) { QTest::keyClick(t.editor(), Qt::Key_Escape); },
         {std::nullopt, false, true, false}},
        {"Save button", [](QuickEditTest& t) { t.button("Save")->click(); }, {edited, false, true, false}},
        {"Paste button", [](QuickEditTest& t) { t.button("Paste")->click(); }, {edited, true, false, false}},
        {"Save and Paste button",
         [](QuickEditTest& t) { t.button("Save and Paste")->click(); },
         {edited, true, true, false}},
        {"commit", [](QuickEditTest& t) { t.popup_->commit(); }, {edited, false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one popup, so the last row's result has to go before the count of 1 means
        // anything.
        results_.clear();
        open(quick_edit_text_item(7, QStringLiteral("note")));
        ASSERT_TRUE(popup_->isVisible());
        // The cursor opens at the end of the text, so typing gives "note edited" without moving
        // it.
        QTest::keyClicks(editor(), QStringLiteral(" edited"));
        c.end(*this);
        // Fatal, because the next line reads results_[0].
        ASSERT_EQ(results_.size(), 1);
        expect_result(results_[0], 7, c.expected);
        EXPECT_FALSE(popup_->isVisible());
        EXPECT_FALSE(popup_->is_editing());
        // Both would end an open edit. After one has ended they must do nothing, or the item would
        // be reported twice.
        popup_->commit();
        QTest::keyClick(editor(), Qt::Key_Escape);
        EXPECT_EQ(results_.size(), 1) << "an ended edit reports nothing more";
    }
}

// The editor draws a keycap whole in the emoji font, its selector kept in the text, and text
// typed after it stays in the text font.
TEST_F(QuickEditTest, KeycapsShowWholeAndTheTextKeepsThem)
{
    const auto coloured_pixels = [&] { return velqa::test::coloured_pixels(editor()->viewport()->grab().toImage()); };
    for (const QString& keycap : {QStringLiteral("1\uFE0F\u20E3"), QStringLiteral("#\uFE0F\u20E3"),
                                  QStringLiteral("*\uFE0F\u20E3"), QStringLiteral("1\u20E3")}) {
        SCOPED_TRACE(keycap.toStdString());
        const QString text = QStringLiteral("key ") + keycap + QStringLiteral(" end");
        open(quick_edit_text_item(8, text));
        ASSERT_TRUE(popup_->isVisible());
        // Compared before typing: the selector must survive being loaded into the editor as well
        // as being edited.
        EXPECT_EQ(editor()->toPlainText(), text);
        const int keycap_pixels = coloured_pixels();
        EXPECT_GT(keycap_pixels, 20);
        // Letters typed after it are the text font's grey, not the emoji font's boxes.
        QTest::keyClicks(editor(), QStringLiteral("xyz"));
        EXPECT_EQ(editor()->toPlainText(), text + QStringLiteral("xyz"));
        // Equality checks two things: the typed letters add no coloured pixel, and the keycap
        // before them is still drawn as it was.
        EXPECT_EQ(coloured_pixels(), keycap_pixels);
        // Ends this edit, so the next open starts clean instead of dismissing it.
        popup_->commit();
    }
}

// Control characters show as signs, and an unchanged edit reports the item's text unit for unit,
// its CR LF kept; text typed into it keeps them.
TEST_F(QuickEditTest, ControlCharactersComeBackAsTheyWere)
{
    // Nine units: a, U+0003, b, U+009B, NUL, DEL, CR, LF, c. The editor shows signs for the
    // controls and a single line break for CR LF, so its visible text differs from what must come
    // back.
    const QString text = QStringLiteral("a") + QChar(0x03) + QStringLiteral("b") + QChar(0x9B) + QChar(0x00) +
                         QChar(0x7F) + QStringLiteral("\r\nc");
    open(quick_edit_text_item(6, text));
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(results_.size(), 1);
    expect_result(results_[0], 6, {text, false, true, false});
    // The same item again, now changed: the d lands at the end, and the nine units before it must
    // still be the original ones and not the signs.
    open(quick_edit_text_item(6, text));
    QTest::keyClicks(editor(), QStringLiteral("d"));
    popup_->commit();
    ASSERT_EQ(results_.size(), 2);
    expect_result(results_[1], 6, {text + QStringLiteral("d"), false, true, true});
}

TEST_F(QuickEditTest, ShortcutsAreTheBindingsReadAtOpen)
{
    // Changed after the popup was built and before it opens, so the test fails if bindings are
    // read only at construction.
    bindings_[command_key_id(SettingKeyId::inapp_clipboard_edit_save)] = QStringLiteral("ctrl+s");
    open(quick_edit_text_item(3, QStringLiteral("a")));
    // Ctrl+Enter is unbound now, so the edit stays open. The result further down still has the
    // text "a", so the key added no line either.
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(results_.isEmpty()) << "the old binding reaches the editor";
    EXPECT_TRUE(popup_->is_editing());
    EXPECT_NE(button("Save")->toolTip(), button("Paste")->toolTip());
    // Each button shows the binding of the key that ends the edit as it does.
    EXPECT_EQ(button("Save")->toolTip(), QStringLiteral("CTRL+S"));
    EXPECT_EQ(button("Paste")->toolTip(), QStringLiteral("ALT+ENTER"));
    EXPECT_EQ(button("Save and Paste")->toolTip(), QStringLiteral("CTRL+SHIFT+ENTER"));
    QTest::keyClick(editor(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(results_.size(), 1);
    expect_result(results_[0], 3, {QStringLiteral("a"), false, true, false});
    // A button that took the focus on a click would pull it from the editor, and losing the focus
    // is itself an ending, reported as dismissed.
    for (auto* b : popup_->findChildren<QPushButton*>())
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->text().toStdString();
}

// A second open (Quick Edit from another row's menu) first ends the open edit as dismissed, so
// the window can keep what was typed into it.
TEST_F(QuickEditTest, SecondOpenEndsTheFirstEditAsDismissed)
{
    open(quick_edit_text_item(1, QStringLiteral("first")));
    QTest::keyClicks(editor(), QStringLiteral(" typed"));
    // No commit in between: open itself has to report item 1 before it loads item 2.
    open(quick_edit_text_item(2, QStringLiteral("second")));
    ASSERT_EQ(results_.size(), 1);
    expect_result(results_[0], 1, {QStringLiteral("first typed"), false, true, true});
    // Ending the first edit must not leave the popup marked as idle while the second one is on
    // show.
    EXPECT_TRUE(popup_->is_editing());
    EXPECT_EQ(editor()->toPlainText(), "second");
    QTest::keyClick(editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(results_.size(), 2);
    expect_result(results_[1], 2, {QStringLiteral("second"), false, true, false});
}

TEST_F(QuickEditTest, HintSizeAndPlaceBesideTheWindow)
{
    ClipboardItem rich = quick_edit_text_item(4, QStringLiteral("bold"));
    // Formatted content beside the text is what brings up the hint, since the edit returns plain
    // text only.
    rich.html_content = QStringLiteral("<b>bold</b>");
    open(rich);
    // Found once and read again after the next open: the popup keeps its widgets and only shows or
    // hides the hint.
    auto* hint = popup_->findChild<QLabel*>();
    EXPECT_EQ(hint->text(), "Formatting will be removed");
    // isHidden looks at the label's own state, whether or not its parent is on screen.
    EXPECT_FALSE(hint->isHidden());
    EXPECT_EQ(popup_->size(), QSize(420, 240));
    EXPECT_LE(popup_->geometry().right(), window_.frameGeometry().left()) << "opens left of the window";
    // 4 is the length of "bold".
    EXPECT_EQ(editor()->textCursor().position(), 4) << "the cursor waits at the end";
    popup_->commit();
    open(quick_edit_text_item(5, QStringLiteral("plain")));
    EXPECT_TRUE(hint->isHidden());
    popup_->commit();
    velqa::UIScaleManager::instance()->set_percent(150);
    open(quick_edit_text_item(5, QStringLiteral("plain")));
    // 420 x 1.5 is 630 and 240 x 1.5 is 360. The same popup object takes the new scale, because
    // the size is set at open.
    EXPECT_EQ(popup_->size(), QSize(630, 360));
    velqa::UIScaleManager::instance()->set_percent(100);
}

// Focus that moves to a popup (the editor's own context menu) keeps the edit; focus that moves
// to another window ends it as dismissed on the next pass of the event loop.
TEST_F(QuickEditTest, FocusLossEndsTheEditUnlessAPopupTookIt)
{
    window_.show();
    open(quick_edit_text_item(9, QStringLiteral("kept")));
    // The edit can lose only a focus it has, so the test waits for it before going on.
    ASSERT_TRUE(wait_until([&] { return editor()->hasFocus(); })) << "the popup never got the focus";
    QFocusEvent popup_focus(QEvent::FocusOut, Qt::PopupFocusReason);
    // The event is sent by hand and handled before sendEvent returns. The editor keeps the real
    // focus, so only the reason carried by the event is tested.
    QApplication::sendEvent(editor(), &popup_focus);
    bool passed = false;
    // Queued after the event, so an ending put off to the next pass has had its turn once this
    // fires. Without it, the empty list would prove nothing.
    QTimer::singleShot(0, [&] { passed = true; });
    ASSERT_TRUE(wait_until([&] { return passed; }));
    EXPECT_TRUE(results_.isEmpty());

    // Typed after the popup focus event, so finding it in the result shows that the edit was still
    // alive.
    QTest::keyClicks(editor(), QStringLiteral(" typed"));
    QWidget other;
    other.setWindowTitle(QStringLiteral("another application"));
    other.setGeometry(100, 100, 200, 120);
    other.show();
    // A real change of window this time, which arrives through the event loop, hence the wait.
    other.activateWindow();
    ASSERT_TRUE(wait_until([&] { return !results_.isEmpty(); })) << "switching windows did not end the edit";
    ASSERT_EQ(results_.size(), 1);
    expect_result(results_[0], 9, {QStringLiteral("kept typed"), false, true, true});
}

TEST_F(QuickEditTest, GalleryInLightAndDark)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the picture";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    ClipboardItem rich =
        quick_edit_text_item(4, QStringLiteral("Meeting notes\n- agenda: budget review\n- owner: Lin"));
    rich.html_content = QStringLiteral("<p>Meeting notes</p>");
    // Two languages by two scales give four pages, each with a light and a dark shot.
    for (const char* language : {"en", "zh"}) {
        ASSERT_TRUE(velqa::set_language(QLatin1String(language)));
        for (int percent : {100, 150}) {
            velqa::UIScaleManager::instance()->set_percent(percent);
            QList<velqa::test::GalleryShot> shots;
            for (const char* id : {"light", "dark"}) {
                // A fixed point and window rectangle replace window_, so the shots do not depend
                // on where the test window is.
                popup_->open(rich, {400, 200}, QRect(900, 100, 400, 600), find_theme(id).value());
                ASSERT_TRUE(wait_until([&] { return popup_->isVisible(); }));
                QTest::qWait(0);
                shots.push_back({QString::fromLatin1(id), popup_->grab().toImage()});
                popup_->commit();
            }
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Quick edit, %1, %2 %").arg(QLatin1String(language)).arg(percent), shots);
            // The call with two strings fills %1 and %2 in one pass and the number then fills %3,
            // so English at 150 ends in clipboard_quick_edit_en_150.png.
            EXPECT_TRUE(page.save(QStringLiteral("%1/clipboard_quick_edit_%2_%3.png")
                                      .arg(QString::fromLocal8Bit(folder), QLatin1String(language))
                                      .arg(percent)));
        }
    }
    // Language and scale are process-wide; the other tests look for English captions and sizes at
    // 100 percent.
    velqa::set_language(QStringLiteral("en"));
    velqa::UIScaleManager::instance()->set_percent(100);
}

} // namespace quick_edit_popup_test
