// The receiving side's queueing and de-duplication, fed with message bytes directly.
#include "app/instance_channel.h"

#include <gtest/gtest.h>

using namespace velqa;

namespace {

QByteArray message(const QString& id, InstanceRequest::Payload payload)
{
    return instance_request_to_json(InstanceRequest{id, std::move(payload)});
}

}  // namespace

TEST(InstanceInbox, KeepsPinFilesAndOnlyTheNewestOtherRequestUntilTheHandlerIsSet)
{
    InstanceInbox inbox;
    EXPECT_TRUE(inbox.receive(message("a", QStringList{"/srv/a.png"})));
    EXPECT_TRUE(inbox.receive(message("c", CaptureRequest{})));
    EXPECT_TRUE(inbox.receive(message("b", QStringList{"/srv/b.png"})));
    EXPECT_TRUE(inbox.receive(message("p", PinClipboardRequest{})));

    QStringList handled;
    inbox.set_handler([&](const InstanceRequest& request) { handled.append(request.id); });
    EXPECT_EQ(handled, (QStringList{"a", "b", "p"}));
    EXPECT_TRUE(inbox.pending().empty());

    EXPECT_TRUE(inbox.receive(message("later", CaptureRequest{})));
    EXPECT_EQ(handled.last(), "later");
}

TEST(InstanceInbox, DuplicatesAreAcknowledgedAndForgottenAfterSixtyFourOthers)
{
    InstanceInbox inbox;
    int handled = 0;
    inbox.set_handler([&](const InstanceRequest&) { ++handled; });
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_EQ(handled, 1);
    for (int i = 0; i < 63; ++i)
        inbox.receive(message(QString::number(i), PinClipboardRequest{}));
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_EQ(handled, 64);  // still among the last 64
    inbox.receive(message("64", PinClipboardRequest{}));
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_EQ(handled, 66);
}

TEST(InstanceInbox, MalformedAndOversizedMessagesAreRefusedAndChangeNothing)
{
    InstanceInbox inbox;
    QByteArray oversized = message("big", QStringList{"/srv/" + QString(4194304, u'a') + ".png"});
    for (const QByteArray& bytes : {QByteArray("not json"), QByteArray(R"({"id":"x","pin_clipboard":false})"), oversized}) {
        EXPECT_FALSE(inbox.receive(bytes));
    }
    EXPECT_TRUE(inbox.pending().empty());
    EXPECT_EQ(platform::send_instance_message("nobody", oversized, 100), platform::SendStatus::failed);
}

TEST(InstanceInbox, SendingToATitleNobodyServesFindsNoWindow)
{
    EXPECT_EQ(send_instance_request("nobody-serves-this", {"a", PinClipboardRequest{}}, 500), SendResult::no_window);
}

TEST(InstanceLock, OneOwnerPerKeyAndReleaseHandsItOn)
{
    InstanceLock first("lock-test");
    InstanceLock second("lock-test");
    EXPECT_TRUE(first.try_acquire(0));
    EXPECT_TRUE(first.try_acquire(0));
    EXPECT_FALSE(second.try_acquire(0));
    EXPECT_FALSE(second.try_acquire(30));
    first.release();
    EXPECT_TRUE(second.try_acquire(0));
    EXPECT_TRUE(InstanceLock("other-key").try_acquire(0));
}
