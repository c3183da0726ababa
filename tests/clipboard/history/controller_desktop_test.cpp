// The history controller on the test desktop's X11 clipboard, with xclip as the other program:
// a copy made elsewhere is recorded and goes on top of the loaded history, and a plain-text paste
// of an HTML copy offers no HTML to the program that pastes it.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/system_clipboard_link.h"
#include "clipboard_reader.h"
#include "platform/integration.h"
#include "tests/clipboard/manager_fixture.h"
#include "wait_until.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

using velqa::clipboard::ClipboardController;
using velqa::clipboard::ClipboardItem;
using velqa::test::read_clipboard;
using velqa::test::wait_until;

// xclip reads its input, then serves the clipboard in the background until another owner comes.
void controller_xclip_copy(const std::string& bytes, const std::string& target)
{
    const std::string command = "timeout 20 xclip -selection clipboard -t '" + target + "' -i >/dev/null 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "w");
    ASSERT_TRUE(pipe);
    std::fwrite(bytes.data(), 1, bytes.size(), pipe);
    ASSERT_EQ(::pclose(pipe), 0);
}

QStringList offered_targets()
{
    return QString::fromUtf8(read_clipboard(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts);
}

class ControllerDesktop : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        manager().start_monitoring([this](const ClipboardItem& item) {
            std::lock_guard guard(lock);
            captured.append(item);
        });
        ASSERT_TRUE(manager().is_monitoring());
    }

    // The item the listener reports with this content, waiting for it.
    std::optional<ClipboardItem> captured_with(const QString& content)
    {
        std::optional<ClipboardItem> found;
        wait_until([&] {
            std::lock_guard guard(lock);
            for (const ClipboardItem& item : captured) {
                if (item.content == content)
                    found = item;
            }
            return found.has_value();
        });
        return found;
    }

    velqa::clipboard::SystemClipboardLink link{velqa::platform::integration().clipboard()};
    ClipboardController controller{&manager()};
    std::mutex lock;
    QList<ClipboardItem> captured;
};

TEST_F(ControllerDesktop, ACopyElsewhereGoesOnTopOfTheOpenHistory)
{
    add("older copy");
    controller.pages().reload();
    controller_xclip_copy("hello world", "UTF8_STRING");
    const std::optional<ClipboardItem> item = captured_with(QStringLiteral("hello world"));
    ASSERT_TRUE(item);
    controller.pages().handle_new_item(true, item);
    ASSERT_EQ(controller.rows().items().size(), 2);
    EXPECT_EQ(controller.rows().items()[0].content, QStringLiteral("hello world"));
}

TEST_F(ControllerDesktop, PlainTextPasteOfAnHtmlCopyOffersNoHtml)
{
    controller_xclip_copy("<p>para <b>bold</b></p>", "text/html");
    const std::optional<ClipboardItem> item = captured_with(QStringLiteral("para bold"));
    ASSERT_TRUE(item);
    controller.paste().set_paste_with_html(true);

    ASSERT_TRUE(controller.paste().special_paste_text(item->id, QStringLiteral("special_paste_plain_text")));
    QStringList targets = offered_targets();
    EXPECT_FALSE(targets.contains(QStringLiteral("text/html"))) << targets.join(' ').toStdString();
    EXPECT_EQ(read_clipboard(QStringLiteral("UTF8_STRING")), QByteArray("para bold"));

    ASSERT_TRUE(controller.paste().paste_item(item->id));
    targets = offered_targets();
    EXPECT_TRUE(targets.contains(QStringLiteral("text/html"))) << "as copied: " << targets.join(' ').toStdString();
}

} // namespace
