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
        std::vector<std::vector<ClipboardTarget>> kept;
        std::vector<std::vector<ClipboardTarget>> handed;
    };

  private:
    std::shared_ptr<State> state_;
};

} // namespace velqa::platform
