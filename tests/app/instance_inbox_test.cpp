// The receiving side's queueing and de-duplication, fed with message bytes directly.
#include "app/instance_channel.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

using namespace velqa;

namespace {

// Encodes the request with the program's own serializer, so `receive` gets well-formed bytes. The
// ids are short readable strings instead of UUIDs, which lets a test name the request it expects.
QByteArray message(const QString& id, InstanceRequest::Payload payload)
{
    return instance_request_to_json(InstanceRequest{id, std::move(payload)});
}

} // namespace

TEST(InstanceInbox, KeepsPinFilesAndOnlyTheNewestOtherRequestUntilTheHandlerIsSet)
{
    InstanceInbox inbox;
    EXPECT_TRUE(inbox.receive(message("a", QStringList{"/srv/a.png"})));
    // Acknowledged like the others, but it stays queued only until another request without files
    // arrives: "p" replaces it below, while the file requests "a" and "b" both stay.
    EXPECT_TRUE(inbox.receive(message("c", CaptureRequest{})));
    EXPECT_TRUE(inbox.receive(message("b", QStringList{"/srv/b.png"})));
    EXPECT_TRUE(inbox.receive(message("p", PinClipboardRequest{})));

    QStringList handled;
    inbox.set_handler([&](const InstanceRequest& request) { handled.append(request.id); });
    // `set_handler` hands over the queue before it returns, in order of arrival, so the result can
    // be checked at once and nothing is left pending.
    EXPECT_EQ(handled, (QStringList{"a", "b", "p"}));
    EXPECT_TRUE(inbox.pending().empty());

    EXPECT_TRUE(inbox.receive(message("later", CaptureRequest{})));
    EXPECT_EQ(handled.last(), "later");
}

// A repeated id returns true without reaching the handler, and the repeat does not renew its place
// among the remembered ids. With "same" and 63 others the count is 64 and "same" is still known.
// The id "64" then pushes it out (65), so the next "same" is handled again (66). Had the repeat
// renewed it, the count would end at 65.
TEST(InstanceInbox, DuplicatesAreAcknowledgedAndForgottenAfterSixtyFourOthers)
{
    InstanceInbox inbox;
    int handled = 0;
    inbox.set_handler([&](const InstanceRequest&) { ++handled; });
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_EQ(handled, 1);
    // Uses the ids "0" to "62", so the "64" sent later is new.
    for (int i = 0; i < 63; ++i)
        inbox.receive(message(QString::number(i), PinClipboardRequest{}));
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_EQ(handled, 64); // still among the last 64
    inbox.receive(message("64", PinClipboardRequest{}));
    EXPECT_TRUE(inbox.receive(message("same", PinClipboardRequest{})));
    EXPECT_EQ(handled, 66);
}

TEST(InstanceInbox, MalformedAndOversizedMessagesAreRefusedAndChangeNothing)
{
    InstanceInbox inbox;
    // The file name alone has 4194304 letters, so the JSON around it takes the message past that
    // size.
    QByteArray oversized = message("big", QStringList{"/srv/" + QString(4194304, u'a') + ".png"});
    for (const QByteArray& bytes :
         {QByteArray("not json"), QByteArray(R"({"id":"x","pin_clipboard":false})"), oversized}) {
        EXPECT_FALSE(inbox.receive(bytes));
    }
    // No handler is set, so a request accepted by mistake would show up here.
    EXPECT_TRUE(inbox.pending().empty());
    EXPECT_EQ(platform::send_instance_message("nobody", oversized, 100), platform::SendStatus::failed);
}

TEST(InstanceInbox, SendingToATitleNobodyServesFindsNoWindow)
{
    velqa::test::Sandbox sandbox;
    EXPECT_EQ(send_instance_request("nobody-serves-this", {"a", PinClipboardRequest{}}, 500), SendResult::no_window);
}

TEST(InstanceLock, OneOwnerPerKeyAndReleaseHandsItOn)
{
    velqa::test::Sandbox sandbox;
    InstanceLock first("lock-test");
    InstanceLock second("lock-test");
    EXPECT_TRUE(first.try_acquire(0));
    // Ownership belongs to the object, not the process: the owner may acquire again, while
    // `second` is refused in the same process.
    EXPECT_TRUE(first.try_acquire(0));
    EXPECT_FALSE(second.try_acquire(0));
    EXPECT_FALSE(second.try_acquire(30));
    first.release();
    EXPECT_TRUE(second.try_acquire(0));
    EXPECT_TRUE(InstanceLock("other-key").try_acquire(0));
}

TEST(InstanceForwarding, WithNobodyRunningTheLockIsTakenAfterOneFallback)
{
    velqa::test::Sandbox sandbox;
    const InstanceRequest request{"a", QStringList{"/srv/a.png"}};
    // Each round's lock must be released by its destructor, or the next round and `holder` below
    // could not take the same key.
    for (const bool fallback_result : {false, true}) {
        SCOPED_TRACE(fallback_result);
        InstanceLock lock("forward-test");
        int fallbacks = 0;
        ForwardOptions options{2000, 200, 5, [&] {
                                   ++fallbacks;
                                   EXPECT_FALSE(lock.owned()); // the hand-over runs without the lock
                                   return fallback_result;
                               }};
        EXPECT_EQ(forward_or_acquire(lock, request, options, "forward-test"), ForwardOutcome::acquired);
        EXPECT_EQ(fallbacks, 1);
        EXPECT_TRUE(lock.owned());
    }

    InstanceLock holder("forward-test");
    ASSERT_TRUE(holder.try_acquire(0));
    InstanceLock waiting("forward-test");
    // `holder` owns the lock but serves no inbox, so the request can be neither delivered nor the
    // lock taken, and the wait runs out.
    EXPECT_EQ(forward_or_acquire(waiting, request, ForwardOptions{100, 50, 5, {}}, "forward-test"),
              ForwardOutcome::timed_out);
    EXPECT_FALSE(waiting.owned());
    // Frees the key first, so `capture_lock` ends up unowned even though nobody else holds it.
    holder.release();

    InstanceLock capture_lock("forward-test");
    EXPECT_FALSE(forward_to_running_instance(capture_lock, {"b", CaptureRequest{}}, "forward-test"));
    EXPECT_FALSE(capture_lock.owned()); // a start that only forwards never keeps the lock
}
