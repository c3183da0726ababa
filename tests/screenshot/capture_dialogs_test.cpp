// The file-name and colour-format dialogs on the offscreen platform: previews, the first error in
// display order and the refused OK, restoring defaults, short rule lists; the normalised format
// list, reordering, unchecking everything and the samples. A dialog over the editor hands the
// keyboard back before it is unmapped.
#include "platform/fake/fake_integration.h"
#include "save/file_naming.h"
#include "screenshot/color_format_dialog.h"
#include "screenshot/dialog_stacking.h"
#include "screenshot/file_name_dialog.h"
#include "settings/color_formats.h"
#include "tests/canvas/canvas_test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"

namespace velqa::test {
namespace {

// Starts from the full default list and replaces the rules named by their kind, which serves as
// the index. A kind must therefore lie within the list.
QStringList six(std::initializer_list<std::pair<int, QString>> changes)
{
    QStringList rules = default_file_name_rules();
    for (const auto& [kind, rule] : changes)
        rules[kind] = rule;
    return rules;
}

// Unmapping a dialog that holds the keyboard lets the server and then, late on a busy machine,
// the window manager move the focus: a key typed right after the editor took it back was lost.
TEST(DialogStackingTest, CancelledDialogGivesTheEditorTheKeyboardBeforeItIsHidden)
{
    platform::FakeIntegration platform;
    // Borrowed from platform, which is declared first and so outlives the dialog and the watch
    // that use it.
    platform::FakeWindowSystem* desktop = platform.windows.get();
    QWidget editor;
    editor.show();
    DialogStacking stacking(&editor);
    QDialog dialog(&editor);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.show();
    // Records who holds the keyboard at the moment of the Hide event. Looking after reject() has
    // returned could not tell whether the focus moved before or after the hiding.
    struct HideWatch : QObject {
        platform::FakeWindowSystem* desktop;
        platform::NativeWindow focus_at_hide = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Hide)
                focus_at_hide = desktop->keyboard_focus;
            // Lets the event go on to the window; the watch only observes.
            return false;
        }
    } watch;
    watch.desktop = desktop;
    // windowHandle() is null until the native window exists, so this has to come after the first
    // show().
    dialog.windowHandle()->installEventFilter(&watch);

    struct Case {
        const char* name;
        platform::NativeWindow focus;
        platform::NativeWindow expected;
    };
    const platform::NativeWindow dialog_id = dialog.winId();
    // An id that belongs to neither window of this test.
    const platform::NativeWindow elsewhere = 4242;
    // The focus moves to the editor only if the dialog holds it. In the second case it has to stay
    // where it is, or closing a dialog would pull the keyboard away from another program.
    for (const Case& c : {Case{"dialog holds the keyboard", dialog_id, editor.winId()},
                          Case{"another program holds it", elsewhere, elsewhere}}) {
        SCOPED_TRACE(c.name);
        // The round before ended with the dialog hidden. The focus is set after showing, so that
        // nothing done by show() can replace the value of the case.
        dialog.show();
        desktop->keyboard_focus = c.focus;
        // Cleared so that the value of the round before cannot pass for this one.
        watch.focus_at_hide = 0;
        dialog.reject();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(watch.focus_at_hide, c.expected);
    }
}

TEST(FileNameDialogTest, PreviewsNameEachRuleWithTheSameTime)
{
    // The suffix is shown attached to the screenshot rule: {time} gives eight digits, an
    // underscore and six digits, then "_original" follows. The format name JPEG turns into the
    // extension .jpg.
    FileNameDialog dialog(six({{Screenshot, "{time}"}, {OriginalSuffix, "original"}}), nullptr, "JPEG");
    const QRegularExpression suffix(R"(^Preview: \d{8}_\d{6}_original\.jpg$)");
    EXPECT_TRUE(suffix.match(dialog.preview(OriginalSuffix)->full_text()).hasMatch())
        << dialog.preview(OriginalSuffix)->full_text().toStdString();
    const QRegularExpression longshot(R"(^Preview: Long Screenshot_Vertical_\d{8}_\d{6}\.jpg$)");
    EXPECT_TRUE(longshot.match(dialog.preview(LongScreenshot)->full_text()).hasMatch())
        << dialog.preview(LongScreenshot)->full_text().toStdString();
    // Animations and recordings have extensions of their own, whatever image format was passed in.
    EXPECT_TRUE(dialog.preview(Gif)->full_text().endsWith(".gif"));
    EXPECT_TRUE(dialog.preview(Recording)->full_text().endsWith(".mp4"));
    // Page 0 of the stack is the state without an error; page 1 holds the error label.
    EXPECT_EQ(dialog.message_stack()->currentIndex(), 0);
    EXPECT_TRUE(dialog.ok_button()->isEnabled());
}

TEST(FileNameDialogTest, FirstInvalidRuleInDisplayOrderBlocksOk)
{
    FileNameDialog dialog(six({}), nullptr, "PNG");
    dialog.show();
    dialog.rule_edit(Pinned)->setText(QString());
    EXPECT_EQ(dialog.message_stack()->currentIndex(), 1);
    EXPECT_EQ(dialog.error_label()->text(), "Pinned Image: Enter a file name rule.");
    // The tooltip sits on the edit itself and so leaves out the card's name, which the shared
    // error label needs.
    EXPECT_EQ(dialog.rule_edit(Pinned)->toolTip(), "Enter a file name rule.");
    EXPECT_FALSE(dialog.ok_button()->isEnabled());
    // Calling accept() goes past the disabled button, so the dialog has to check the rules there
    // once more.
    dialog.accept(); // what Enter in an edit does
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);

    // The suffix card stands before the pinned-image card.
    dialog.rule_edit(OriginalSuffix)->setText("a/b");
    // Both rules are invalid now. The label changes to the suffix although the pinned rule was
    // broken first, because the position on screen decides.
    EXPECT_TRUE(dialog.error_label()->text().startsWith("Original Suffix: "))
        << dialog.error_label()->text().toStdString();

    dialog.restore_defaults();
    EXPECT_EQ(dialog.rules(), default_file_name_rules());
    EXPECT_TRUE(dialog.ok_button()->isEnabled());
    EXPECT_EQ(dialog.message_stack()->currentIndex(), 0);
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
}

TEST(FileNameDialogTest, ShortListsStartFromTheDefaultsAndTextsComeBackAsTyped)
{
    // Only the first four of the six rules are given; the dialog has to add the last two from the
    // defaults.
    QStringList four = default_file_name_rules().mid(0, 4);
    four[0] = " shot_{time} ";
    FileNameDialog dialog(four, nullptr, "");
    const QStringList rules = dialog.rules();
    ASSERT_EQ(rules.size(), 6);
    EXPECT_EQ(rules[0], " shot_{time} ") << "not trimmed";
    EXPECT_EQ(rules[4], default_file_name_rules()[4]);
    EXPECT_EQ(rules[5], default_file_name_rules()[5]);
}

// Writes the list as one text, such as "HEX+ RGB-", with plus for enabled, so that one comparison
// covers both order and state.
QString describe(const QList<ColorFormat>& formats)
{
    QStringList parts;
    for (const ColorFormat& f : formats)
        parts.append(f.name + (f.enabled ? "+" : "-"));
    return parts.join(' ');
}

// Returns a borrowed pointer, or nullptr if no row has the name. The casts are unchecked and rely
// on the list holding nothing but FormatRow. Look the row up again after restoring defaults
// instead of keeping the pointer.
FormatRow* row_named(ColorFormatDialog& dialog, const QString& name)
{
    for (DraggableRow* row : dialog.row_list()->rows())
        if (static_cast<FormatRow*>(row)->format.name == name)
            return static_cast<FormatRow*>(row);
    return nullptr;
}

TEST(ColorFormatDialogTest, UnknownAndRepeatedNamesAreNormalisedAway)
{
    // CMYK is unknown and the second HEX is a repeat, so one entry is left. The four missing
    // formats follow in their default order, switched off. As nothing is enabled then, the first
    // row, HEX, is switched on.
    ColorFormatDialog dialog({{"CMYK", "{c}", true}, {"HEX", "#{hex}", false}, {"HEX", "#{hex}", false}});
    EXPECT_EQ(dialog.row_list()->rows().size(), 5);
    EXPECT_EQ(describe(dialog.formats()), "HEX+ RGB- CSS rgb()- HEX without #- CSS hsl()-");
    EXPECT_TRUE(row_named(dialog, "HEX")->check_box->isChecked());
}

TEST(ColorFormatDialogTest, OrderChecksAndDefaults)
{
    ColorFormatDialog dialog(default_color_formats());
    // Unchecks every row, a state in which no format would be left to use.
    for (DraggableRow* row : dialog.row_list()->rows())
        static_cast<FormatRow*>(row)->check_box->setChecked(false);
    EXPECT_EQ(describe(dialog.formats()), "RGB+ CSS rgb()- HEX- HEX without #- CSS hsl()-")
        << "the first row is switched on again";

    // RGB reads as off again in the next result: switching on the first row affected only the
    // returned list, and its check box stayed unchecked.
    row_named(dialog, "CSS hsl()")->check_box->setChecked(true);
    dialog.row_list()->moveRow(row_named(dialog, "CSS hsl()"), 0);
    EXPECT_EQ(describe(dialog.formats()), "CSS hsl()+ RGB- CSS rgb()- HEX- HEX without #-");

    dialog.restore_defaults();
    // No event loop runs here, so objects given to deleteLater() would stay alive. Deleting them
    // now makes the comparison read the list as it is once they are gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(describe(dialog.formats()), describe(default_color_formats()));
}

TEST(ColorFormatDialogTest, SamplesRenderTheSampleColour)
{
    ColorFormatDialog dialog(default_color_formats());
    // Both texts name the same colour: E6 is 230, 99 is 153 and 3C is 60.
    for (const auto& [name, sample] : {std::pair{"HEX", "#E6993C"}, std::pair{"RGB", "230, 153, 60"}}) {
        FormatRow* row = row_named(dialog, name);
        ASSERT_NE(row, nullptr);
        // A row may hold several captions, so all of them are collected, nested ones included, and
        // the sample only has to be among them.
        QStringList texts;
        for (const CaptionLabel* label : row->findChildren<CaptionLabel*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(sample)) << name;
    }
}

} // namespace
} // namespace velqa::test
