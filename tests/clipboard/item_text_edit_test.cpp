// The editor of an item's text: a text comes back exactly as it was set, however it holds its
// control characters and line breaks, edits and pastes keep them, a copy carries them, and each
// control character is drawn as a visible sign.
#include "clipboard/item_text_edit.h"

#include "tests/support/sign_pixels.h"

#include <QApplication>
#include <QMimeData>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using velqa::clipboard::ItemTextEdit;

namespace item_text_edit_test {

// The editor's copy and paste, which a test reaches without the system clipboard.
class ExposedTextEdit : public ItemTextEdit {
  public:
    using ItemTextEdit::createMimeDataFromSelection;
    using ItemTextEdit::insertFromMimeData;
};

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t c : list)
        text += QChar(c);
    return text;
}

void select(ItemTextEdit& edit, int from, int to)
{
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
}

TEST(ItemTextEdit, AnUnchangedTextComesBackUnitForUnit)
{
    const QString signs_themselves = QStringLiteral("\u2403 <U+009B> \u2421 ") + units({0x03, 0x9B, 0x7F});
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"C0, C1, NUL and DEL",
         QStringLiteral("a") + units({0x03, 'b', 0x9B, 'c', 0x00, 'd', 0x7F, 0x1B}) + QStringLiteral("[0m")},
        {"mixed line breaks", QStringLiteral("one\r\ntwo\rthree\nfour\u2029five\r\n")},
        {"CR LF throughout", QStringLiteral("one\r\ntwo\r\nthree")},
        {"CR throughout", QStringLiteral("a\rb\r")},
        {"only line breaks", QStringLiteral("\r\n\r\n")},
        {"the signs themselves beside the characters", signs_themselves},
        {"no-break space and line separator", QStringLiteral("a\u00A0b\u2028c")},
        {"the document's own marks", units({0xFDD0, 'x', 0xFDD1, 0xFFFC})},
        {"tabs and emoji", QStringLiteral("\tkey\t😀") + units({0x03})},
        {"a lone surrogate", units({'a', 0xD800, 'b'})},
        {"plain", QStringLiteral("plain\ntext")},
        {"empty", QString()},
    };
    ExposedTextEdit edit;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit.set_text(c.text);
        EXPECT_EQ(edit.text(), c.text);
        EXPECT_FALSE(edit.document()->isUndoAvailable()) << "setting a text is not an edit";
    }
}

// A sign is one character the cursor steps over and Backspace deletes; text typed beside it, a
// new line and a paste keep the control characters and the text's line ends.
TEST(ItemTextEdit, EditsAndPastesKeepTheControlCharacters)
{
    ExposedTextEdit edit;
    const QString text = QStringLiteral("a") + units({0x03}) + QStringLiteral("b\r\nc") + units({0x9B});
    edit.set_text(text);
    EXPECT_EQ(edit.document()->characterCount(), 7) << "a, sign, b, break, c, sign and the end";

    edit.moveCursor(QTextCursor::Start);
    edit.moveCursor(QTextCursor::Right);
    edit.moveCursor(QTextCursor::Right);
    QTest::keyClicks(&edit, QStringLiteral("z"));
    EXPECT_EQ(edit.text(), QStringLiteral("a") + units({0x03}) + QStringLiteral("zb\r\nc") + units({0x9B}));
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(edit.text(), QStringLiteral("a") + units({0x03}) + QStringLiteral("zb\r\n\r\nc") + units({0x9B}))
        << "a new line ends as the text's lines do";
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Right);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("azb\r\nc") + units({0x9B})) << "Backspace takes the sign whole";

    select(edit, 4, 6);
    const std::unique_ptr<QMimeData> copied(edit.createMimeDataFromSelection());
    EXPECT_EQ(copied->text(), QStringLiteral("c") + units({0x9B})) << "a copy carries the character";
    edit.moveCursor(QTextCursor::Start);
    QMimeData pasted;
    pasted.setText(QStringLiteral("p") + units({0x07}) + QStringLiteral("q\nr"));
    edit.insertFromMimeData(&pasted);
    EXPECT_EQ(edit.text(), QStringLiteral("p") + units({0x07}) + QStringLiteral("q\r\nrazb\r\nc") + units({0x9B}));
    EXPECT_EQ(edit.document()->characterCount(), 12) << "the pasted control is one sign";
    edit.document()->undo();
    EXPECT_EQ(edit.text(), QStringLiteral("azb\r\nc") + units({0x9B})) << "a paste is undone whole";
}

// The title field's text is one line: its line breaks and tabs are signs the cursor steps over,
// Return adds no line, and a pasted text of several lines stays one, read back as it was.
TEST(ItemTitleEdit, LineBreaksAndTabsAreSignsOnOneLine)
{
    class ExposedTitleEdit : public velqa::clipboard::ItemTitleEdit {
      public:
        using ItemTitleEdit::insertFromMimeData;
    } edit;
    const QString text = QStringLiteral("a\tb\r\nc\u2029d\u2028e") + units({0x03});
    edit.set_text(text);
    EXPECT_EQ(edit.text(), text);
    EXPECT_EQ(edit.document()->blockCount(), 1);
    EXPECT_EQ(edit.document()->characterCount(), text.size() + 1) << "each sign one character";

    edit.moveCursor(QTextCursor::End);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Enter, Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), text.chopped(1)) << "Return added nothing; Backspace took the sign whole";

    QMimeData pasted;
    pasted.setText(QStringLiteral("p\nq\r\n"));
    edit.insertFromMimeData(&pasted);
    EXPECT_EQ(edit.text(), text.chopped(1) + QStringLiteral("p\nq\r\n"));
    EXPECT_EQ(edit.document()->blockCount(), 1);
}

// Each control character is drawn as a visible sign: not blank, not the missing glyph's box.
TEST(ItemTextEdit, EachControlCharacterIsDrawnVisibly)
{
    ItemTextEdit edit;
    edit.resize(320, 80);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    // With U+FFFC, which the editor would lay out as nothing.
    velqa::test::expect_drawn_visibly(
        [&](const QString& text) {
            edit.set_text(text);
            return edit.viewport()->grab().toImage();
        },
        {0xFFFC});
}

int colour_distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// A selected sign is drawn as the selected text beside it is, in the selected text's colour on
// the selection's: the layout tints an object it leaves on the text's background, and the text's
// colour under that tint hardly stands out from the selection.
TEST(ItemTextEdit, ASelectedSignIsDrawnAsSelectedText)
{
    ItemTextEdit edit;
    edit.resize(320, 80);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const QRgb highlight = edit.palette().color(QPalette::Highlight).rgb();
    const QRgb selected_text = edit.palette().color(QPalette::HighlightedText).rgb();
    for (const char16_t c : {char16_t(0x1B), char16_t(0x9B)}) {
        edit.set_text(QString(QChar(c)));
        edit.selectAll();
        QTextCursor at = edit.textCursor();
        at.setPosition(0);
        const QRect start = edit.cursorRect(at);
        at.setPosition(1);
        const QRect sign(QPoint(start.right() + 1, start.top()),
                         QPoint(edit.cursorRect(at).left() - 1, start.bottom()));
        ASSERT_GT(sign.width(), 2);
        const QImage image = edit.viewport()->grab().toImage().copy(sign);
        int nearest = colour_distance(highlight, selected_text);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                nearest = std::min(nearest, colour_distance(image.pixel(x, y), selected_text));
        EXPECT_LT(nearest, colour_distance(highlight, selected_text)) << "no pixel toward the selected text's colour";
    }
}

} // namespace item_text_edit_test
