#pragma once
// A double of platform::Clipboard: a test copies as another program would (copy()), and reads
// back what this process offered (offers(), content()). Every watch hears each copy and offer
// in order; any thread may copy while a watch waits on another.

#include "platform/clipboard.h"

#include <condition_variable>
#include <mutex>

namespace velqa::platform {

class FakeClipboard : public Clipboard {
  public:
    struct Offer {
        std::vector<ClipboardTarget> targets;
        bool own_write = false;
    };

    FakeClipboard();

    std::unique_ptr<ClipboardWatch> watch() override;
    bool offer(std::vector<ClipboardTarget> targets, bool own_write) override;
    bool owns() const override;
    // Holds the targets as the selection; refused with the clipboard's offers.
    bool offer_selection(std::vector<ClipboardTarget> targets) override;
    bool manager_running() const override;
    // Records the targets and answers keeper_pid, as a system where a process keeps them.
    std::optional<std::uint32_t> keep_after_exit(const std::vector<ClipboardTarget>& targets) override;
    // Counts the start and answers keeper_startable; while starts are held, only once they are
    // let go or the limit has passed, as a keeping process slow to start.
    bool start_keeper(std::chrono::milliseconds limit) override;
    // Offers the targets when given, then records what the clipboard holds as the manager's
    // copy: not kept without a manager (set_manager_running) or with the clipboard not held.
    ManagerHandOver hand_to_manager(std::vector<ClipboardTarget> targets) override;
    std::string_view text_line_end() const override { return line_end; }

    // What text_line_end gives: the Linux one unless a test stands in for another system.
    std::string line_end = "\n";

    // Another program takes the clipboard with these targets.
    void copy(std::vector<ClipboardTarget> targets, std::optional<std::string> source_app = std::nullopt);
    // The targets the clipboard holds now, whoever set them.
    std::vector<ClipboardTarget> content() const;
    std::vector<Offer> offers() const;
    // What the selection holds now; empty until an offer_selection went through.
    std::vector<ClipboardTarget> selection() const;
    // Offers fail (another client keeps the clipboard) while set.
    void refuse_offers(bool refuse);
    void set_manager_running(bool running);
    // False: every watch is made without change notices, as on a system without a display.
    void set_watchable(bool watchable);
    // What keep_after_exit answers from now on; nothing: the keeping process could not start.
    void set_keeper_pid(std::optional<std::uint32_t> pid);
    // start_keeper waits while set; clearing it lets every waiting call return.
    void hold_keeper_starts(bool hold);
    // The start_keeper calls waiting now, and all of them so far.
    int keeper_starts_waiting() const;
    int keeper_starts() const;
    // What start_keeper answers from now on (true at first).
    void set_keeper_startable(bool startable);
    // The targets of every keep_after_exit call, in order.
    std::vector<std::vector<ClipboardTarget>> kept() const;
    // What every hand_to_manager that went through gave the manager, in order.
    std::vector<std::vector<ClipboardTarget>> handed() const;

    struct State {
        mutable std::mutex lock;
        std::condition_variable changed;
        std::vector<ClipboardTarget> content;
        std::optional<std::string> source_app;
        std::uint32_t sequence = 0;
        std::uint32_t own_sequence = 0;
        bool owned = false;
        bool refusing = false;
        bool manager = false;
        bool watchable = true;
        std::vector<Offer> offers;
        std::vector<ClipboardTarget> selection;
        std::optional<std::uint32_t> keeper_pid = 0;
        bool keeper_startable = true;
        bool holding_keeper_starts = false;
        int keeper_starts_waiting = 0;
        int keeper_starts = 0;
        std::vector<std::vector<ClipboardTarget>> kept;
        std::vector<std::vector<ClipboardTarget>> handed;
    };

  private:
    std::shared_ptr<State> state_;
};

} // namespace velqa::platform
