/*
 * Keeps a clipboard in one State that the FakeClipboard and its watches share through a
 * shared_ptr, so a watch can outlive the clipboard that made it. Copies and accepted offers
 * replace the content and raise a sequence number under State's lock, then wake the waiters; a
 * watch compares that number with the last one it saw. Held keeper starts wait on the same
 * condition variable, so wake-ups go to all waiters and each checks its own condition.
 */
#include "platform/fake/fake_clipboard.h"

#include <chrono>

namespace velqa::platform {
namespace {

class FakeClipboardWatch final : public ClipboardWatch {
  public:
    explicit FakeClipboardWatch(std::shared_ptr<FakeClipboard::State> state) : state_(std::move(state))
    {
        std::lock_guard guard(state_->lock);
        // Read once here: a later set_watchable affects only watches made after it.
        ok_ = state_->watchable;
        // Content already present does not count as a change; the first wait needs a newer
        // sequence.
        seen_ = state_->sequence;
    }

    bool ok() const override { return ok_; }

    bool wait_for_change() override
    {
        std::unique_lock guard(state_->lock);
        // With ok_ false this returns at once instead of blocking for good. The predicate also
        // catches changes made before the call, when the notification has already passed.
        state_->changed.wait(guard, [this] { return !ok_ || stopped_ || state_->sequence != seen_; });
        // A stop wins over a change that is pending at the same time.
        if (stopped_ || !ok_)
            return false;
        // Catches up to the latest number, so changes between two waits merge: seen 3 and now 5
        // gives one true, and the next wait blocks until 6.
        seen_ = state_->sequence;
        return true;
    }

    void stop() override
    {
        {
            // Set under the lock, so that a waiter cannot miss it between testing its predicate
            // and going to sleep.
            std::lock_guard guard(state_->lock);
            stopped_ = true;
        }
        state_->changed.notify_all();
    }

    std::uint32_t sequence() override
    {
        std::lock_guard guard(state_->lock);
        return state_->sequence;
    }

    std::uint32_t own_write_sequence() override
    {
        std::lock_guard guard(state_->lock);
        return state_->own_sequence;
    }

    std::vector<std::string> targets(Deadline deadline) override
    {
        std::vector<std::string> names;
        std::lock_guard guard(state_->lock);
        if (stopped_ || Deadline::clock::now() >= deadline)
            return names;
        for (const ClipboardTarget& target : state_->content)
            names.push_back(target.name);
        return names;
    }

    std::optional<std::vector<std::uint8_t>> read(const std::string& target, std::size_t limit,
                                                  Deadline deadline) override
    {
        std::lock_guard guard(state_->lock);
        if (stopped_ || Deadline::clock::now() >= deadline)
            return std::nullopt;
        for (const ClipboardTarget& offered : state_->content) {
            if (offered.name == target)
                return offered.bytes.size() <= limit ? std::optional(offered.bytes) : std::nullopt;
        }
        return std::nullopt;
    }

    // As an owner that gives its data's size first: a read past limit knows the size it refused.
    std::optional<std::vector<std::uint8_t>> read_counted(const std::string& target, std::size_t limit,
                                                          Deadline deadline, ClipboardReadProgress& progress) override
    {
        {
            // This scope must end before read() is called, since read() takes the same
            // non-recursive mutex. A 10-byte target read with limit 4 leaves announced at 10,
            // received untouched and no bytes returned.
            std::lock_guard guard(state_->lock);
            for (const ClipboardTarget& offered : state_->content) {
                if (offered.name == target)
                    progress.announced = offered.bytes.size();
            }
        }
        auto bytes = read(target, limit, deadline);
        if (bytes)
            progress.received = bytes->size();
        return bytes;
    }

    std::optional<std::string> source_app() override
    {
        std::lock_guard guard(state_->lock);
        return state_->source_app;
    }

  private:
    std::shared_ptr<FakeClipboard::State> state_;
    bool ok_ = false;
    bool stopped_ = false; // under the state's lock
    std::uint32_t seen_ = 0;
};

} // namespace

FakeClipboard::FakeClipboard() : state_(std::make_shared<State>()) {}

std::unique_ptr<ClipboardWatch> FakeClipboard::watch()
{
    return std::make_unique<FakeClipboardWatch>(state_);
}

bool FakeClipboard::offer(std::vector<ClipboardTarget> targets, bool own_write)
{
    {
        std::lock_guard guard(state_->lock);
        // Recorded before the refusal check, so offers() also shows attempts that failed; the
        // targets are copied because the content takes them by move below.
        state_->offers.push_back({targets, own_write});
        if (state_->refusing || targets.empty())
            return false;
        state_->content = std::move(targets);
        state_->source_app.reset();
        state_->owned = true;
        ++state_->sequence;
        // An own write at sequence 4 makes both numbers 5. A later copy() raises only sequence to
        // 6, and the difference shows that the newest change was not an own write.
        if (own_write)
            state_->own_sequence = state_->sequence;
    }
    state_->changed.notify_all();
    return true;
}

bool FakeClipboard::offer_selection(std::vector<ClipboardTarget> targets)
{
    // Touches neither the clipboard's content nor its sequence, so no watch wakes.
    std::lock_guard guard(state_->lock);
    if (state_->refusing || targets.empty())
        return false;
    state_->selection = std::move(targets);
    return true;
}

std::vector<ClipboardTarget> FakeClipboard::selection() const
{
    std::lock_guard guard(state_->lock);
    return state_->selection;
}

bool FakeClipboard::owns() const
{
    std::lock_guard guard(state_->lock);
    return state_->owned;
}

bool FakeClipboard::manager_running() const
{
    std::lock_guard guard(state_->lock);
    return state_->manager;
}

ManagerHandOver FakeClipboard::hand_to_manager(std::vector<ClipboardTarget> targets)
{
    // offer() takes the lock itself, so it has to finish before the lock below is taken. Empty
    // targets skip the offer and hand over the content as it stands.
    if (!targets.empty() && !offer(std::move(targets), true))
        return ManagerHandOver::not_taken;
    std::lock_guard guard(state_->lock);
    // A copy() clears owned, so content set by another program is not handed over even with a
    // manager running.
    if (!state_->owned || !state_->manager)
        return ManagerHandOver::not_kept;
    state_->handed.push_back(state_->content);
    return ManagerHandOver::kept;
}

std::vector<std::vector<ClipboardTarget>> FakeClipboard::handed() const
{
    std::lock_guard guard(state_->lock);
    return state_->handed;
}

std::optional<std::uint32_t> FakeClipboard::keep_after_exit(const std::vector<ClipboardTarget>& targets)
{
    std::lock_guard guard(state_->lock);
    // Recorded whatever the answer is, even when keeper_pid is empty.
    state_->kept.push_back(targets);
    return state_->keeper_pid;
}

bool FakeClipboard::start_keeper(std::chrono::milliseconds limit)
{
    // A local reference keeps the mutex and the condition variable alive for the whole wait, even
    // if this object goes away meanwhile.
    const std::shared_ptr<State> state = state_;
    std::unique_lock guard(state->lock);
    ++state->keeper_starts;
    ++state->keeper_starts_waiting;
    // Returns at once when starts are not held. The outcome of the wait is ignored: running into
    // the limit does not by itself mean failure, as the answer is keeper_startable read after the
    // wait.
    state->changed.wait_for(guard, limit, [&state] { return !state->holding_keeper_starts; });
    --state->keeper_starts_waiting;
    return state->keeper_startable;
}

void FakeClipboard::hold_keeper_starts(bool hold)
{
    {
        std::lock_guard guard(state_->lock);
        state_->holding_keeper_starts = hold;
    }
    state_->changed.notify_all();
}

int FakeClipboard::keeper_starts_waiting() const
{
    std::lock_guard guard(state_->lock);
    return state_->keeper_starts_waiting;
}

int FakeClipboard::keeper_starts() const
{
    std::lock_guard guard(state_->lock);
    return state_->keeper_starts;
}

void FakeClipboard::set_keeper_startable(bool startable)
{
    std::lock_guard guard(state_->lock);
    state_->keeper_startable = startable;
}

void FakeClipboard::set_keeper_pid(std::optional<std::uint32_t> pid)
{
    std::lock_guard guard(state_->lock);
    state_->keeper_pid = pid;
}

std::vector<std::vector<ClipboardTarget>> FakeClipboard::kept() const
{
    std::lock_guard guard(state_->lock);
    return state_->kept;
}

void FakeClipboard::copy(std::vector<ClipboardTarget> targets, std::optional<std::string> source_app)
{
    {
        std::lock_guard guard(state_->lock);
        state_->content = std::move(targets);
        state_->source_app = std::move(source_app);
        // own_sequence stays as it was, which marks this change as foreign. Unlike offer(), a copy
        // goes through while offers are refused.
        state_->owned = false;
        ++state_->sequence;
    }
    state_->changed.notify_all();
}

std::vector<ClipboardTarget> FakeClipboard::content() const
{
    std::lock_guard guard(state_->lock);
    return state_->content;
}

std::vector<FakeClipboard::Offer> FakeClipboard::offers() const
{
    std::lock_guard guard(state_->lock);
    return state_->offers;
}

void FakeClipboard::refuse_offers(bool refuse)
{
    std::lock_guard guard(state_->lock);
    state_->refusing = refuse;
}

void FakeClipboard::set_manager_running(bool running)
{
    std::lock_guard guard(state_->lock);
    state_->manager = running;
}

void FakeClipboard::set_watchable(bool watchable)
{
    std::lock_guard guard(state_->lock);
    state_->watchable = watchable;
}

} // namespace velqa::platform
