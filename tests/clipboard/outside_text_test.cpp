// Outside text in the clipboard windows is shown as it stands, never read as markup: a program
// named in HTML that owns the X clipboard (a copy of xclip under that name) gives a hover preview
// titled with the name itself, at its ordinary size and without the process growing by the
// picture the markup asks for; group names in the group bar's tool tips and the manage dialog's
// title, and the shared tool-tip helper, show every such text exactly.
#include "clipboard/clipboard_item.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/preview_image_source.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/manage/manage_dialog.h"
#include "clipboard/manage/manage_lists.h"
#include "clipboard/system_clipboard_link.h"
#include "listener_fixture.h"
#include "manager_fixture.h"
#include "platform/base/process_memory.h"
#include "platform/integration.h"
#include "print_qstring.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "wait_until.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

using namespace velqa::clipboard;
using velqa::clipboard::ManageDialog;
using velqa::test::wait_until;

namespace {

// Names as a hostile program, group or file could carry them.
const QString kMarkups[] = {
    QStringLiteral("<img width=6000 height=6000 src=x>"),
    QStringLiteral("<h1 style=\"color:red\">INJECTED"),
    QStringLiteral("<b>bold</b> & <a href=\"http://x\">link</a>"),
    QStringLiteral("a &lt; b"),
    QStringLiteral("plain name"),
};

// What Qt shows for a tool tip: rich text whenever it might be rich text.
QString shown_as_tool_tip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// What a label shows: its text as markup unless it is plain.
QString shown_by(const QLabel* label)
{
    if (label->textFormat() == Qt::PlainText ||
        (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

TEST(PlainToolTip, EveryTextIsShownExactlyAsGiven)
{
    for (const QString& text : kMarkups) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(shown_as_tool_tip(velqa::plain_tool_tip(text)), text);
    }
}

class NoImages : public PreviewImageSource {
  public:
    quint64 request(const PreviewImageRequest&) override { return 1; }
    void cancel() override {}
    void clear_cache() override {}
};

// The program that owned the clipboard: xclip copied under a name of markup. It stays in the
// foreground (-quiet), so the connection the server names the owner by is the running process's.
class MarkupOwner : public ListenerFixture {
  protected:
    void TearDown() override
    {
        owner.kill();
        owner.waitForFinished(5000);
        ListenerFixture::TearDown();
    }

    void copy_as(const QString& name, const QByteArray& text)
    {
        const QString program = bin.filePath(name);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/xclip"), program));
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));
        QFile input(bin.filePath(QStringLiteral("text")));
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        input.write(text);
        input.close();
        owner.setStandardInputFile(input.fileName());
        owner.start(program, {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                              QStringLiteral("-i")});
        ASSERT_TRUE(owner.waitForStarted(5000));
    }

    QTemporaryDir bin;
    QProcess owner;
    velqa::clipboard::SystemClipboardLink link{velqa::platform::integration().clipboard()};
};

TEST_F(MarkupOwner, APreviewTitledWithTheOwnersNameShowsTheNameAndTakesNoPictureMemory)
{
    start();
    const QString name = kMarkups[0] + kMarkups[1];
    copy_as(name, "copied by a program named in markup");
    const std::string json = item_with("copied by a program named in markup");
    ASSERT_FALSE(json.empty());
    const ClipboardItem item = item_from_json(QJsonDocument::fromJson(QByteArray::fromStdString(json)).object());
    ASSERT_EQ(item.source_app.value_or(QString()), name);

    NoImages images;
    PreviewPopup* popup = PreviewPopup::instance();
    popup->set_image_source(&images);
    popup->set_enabled(true);
    velqa::platform::release_free_heap();
    const std::uint64_t before = velqa::platform::resident_set_bytes();
    popup->show_preview(std::optional(item), QPoint(300, 300), 0, QStringLiteral("auto"), std::nullopt);
    ASSERT_TRUE(wait_until([&] { return popup->isVisible(); }));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    popup->grab(); // the title painted at least once
    const std::uint64_t after = velqa::platform::resident_set_bytes();

    auto* title = popup->findChildren<QLabel*>().value(0);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(shown_by(title).endsWith(name)) << shown_by(title).toStdString();
    EXPECT_LT(popup->width(), popup->screen()->geometry().width()) << "the name's picture is not laid out";
    // A 6000 × 6000 picture is 137 MiB; a preview of a line of text is a small fraction of that.
    EXPECT_LT(after, before + (std::uint64_t(32) << 20)) << (after - before) / 1024 << " KiB more";
    popup->hide_preview();
    popup->set_enabled(false);
    popup->set_image_source(nullptr);
}

class GroupNames : public velqa::test::ManagerTest {};

TEST_F(GroupNames, TheGroupBarsToolTipsShowEachNameExactly)
{
    velqa::UIScaleManager::instance()->set_percent(100);
    for (const QString& name : kMarkups)
        ASSERT_TRUE(manager().create_group(name, std::nullopt, QStringLiteral("⭐"), 0, std::nullopt));
    ClipboardController controller(&manager());
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    column->addLayout(row);
    auto* content = new QWidget(&host);
    row->addWidget(content, 1);
    auto* bar = new GroupBar(&controller, *find_theme("light"), QStringLiteral("top"), &host);
    bar->set_host_layouts(row, content, column);
    host.resize(800, 300);
    host.show();
    ASSERT_TRUE(wait_until([&] { return host.isVisible() && bar->width() == 800; }));
    bar->refresh();
    QStringList shown;
    for (auto* button : bar->group_buttons())
        shown << shown_as_tool_tip(button->toolTip());
    QStringList expected;
    for (const QString& name : kMarkups)
        expected << name;
    EXPECT_EQ(shown, expected);
}

TEST_F(GroupNames, TheManageDialogTitlesEachGroupWithItsNameAsItStands)
{
    velqa::DialogScaleManager::instance()->set_percent(100);
    std::vector<std::pair<qint64, QString>> groups;
    for (const QString& name : kMarkups) {
        const std::optional<qint64> id = manager().create_group(name, std::nullopt, std::nullopt, 0, std::nullopt);
        ASSERT_TRUE(id);
        groups.emplace_back(*id, name);
    }
    ManageDialog* dialog = ManageDialog::instance(&manager());
    dialog->show_and_raise();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    for (const auto& [id, name] : groups) {
        SCOPED_TRACE(name.toStdString());
        dialog->parts().lists->select_group(id);
        EXPECT_TRUE(shown_by(dialog->parts().items->title_label()).endsWith(name))
            << shown_by(dialog->parts().items->title_label()).toStdString();
    }
    ManageDialog::destroy_instance();
}

} // namespace
