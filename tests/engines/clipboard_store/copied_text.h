// A system clipboard for the listener's tests: another program copies one text onto it at a
// time; it keeps what a paste offers as UTF8_STRING and counts the reads the engine let go of.
#pragma once

#include "clipboard_store.h"

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace velqa::clipboard_store::testing {

// Feeds the engine through a table of captureless callbacks that reach one shared object: copy()
// stores a text and raises a sequence number, wait() wakes on that number, and read lends out a
// separate copy of the text until release_read. One mutex guards the state, because the copying
// and the waiting run against each other. The object must outlive every use of the table, and
// after stop() each wait returns false at once.
class CopiedText {
  public:
    void copy(std::string text)
    {
        std::lock_guard guard(lock_);
        text_ = std::move(text);
        // Waiting compares numbers, not texts, so copying the same text twice still counts as a
        // change.
        ++sequence_;
        changed_.notify_all();
    }
    std::string offered_text()
    {
        std::lock_guard guard(lock_);
        return offered_;
    }
    int released()
    {
        std::lock_guard guard(lock_);
        return released_;
    }

    VqSystemClipboard functions()
    {
        VqSystemClipboard made{};
        made.user_data = this;
        // The handle is this object's address under another type; of() casts it back, so
        // close_watch has nothing to free.
        made.open_watch = [](void* user) { return reinterpret_cast<VqClipboardWatch*>(user); };
        made.close_watch = [](VqClipboardWatch*) {};
        made.wait_for_change = [](VqClipboardWatch* watch) { return of(watch).wait(); };
        made.stop_watch = [](VqClipboardWatch* watch) { of(watch).stop(); };
        made.sequence = [](VqClipboardWatch* watch) {
            std::lock_guard guard(of(watch).lock_);
            return of(watch).sequence_;
        };
        // The first copy makes sequence_ 1, so its number differs from this 0.
        made.own_write_sequence = [](VqClipboardWatch*) { return std::uint32_t(0); };
        made.targets = [](VqClipboardWatch*, int64_t, const char* const** names) {
            static const char* const kTargets[] = {"UTF8_STRING"};
            *names = kTargets;
            return std::size_t(1);
        };
        made.read = [](VqClipboardWatch* watch, const char*, uint64_t limit, int64_t, const uint8_t** data,
                       uint64_t* len) {
            CopiedText& self = of(watch);
            std::lock_guard guard(self.lock_);
            // The pointer given out leads into handed_, so a copy() during the read cannot change
            // the bytes under the reader.
            self.handed_ = self.text_;
            *len = self.handed_.size();
            *data = reinterpret_cast<const uint8_t*>(self.handed_.data());
            return self.handed_.size() <= limit;
        };
        made.release_read = [](VqClipboardWatch* watch) {
            CopiedText& self = of(watch);
            std::lock_guard guard(self.lock_);
            // Swapping gives up any heap buffer, where clear() would keep it; pointers from read
            // end here.
            std::string().swap(self.handed_);
            ++self.released_;
        };
        made.source_app = [](VqClipboardWatch*) -> const char* { return nullptr; };
        made.offer = [](void* user, const VqClipboardTarget* given, size_t count, bool) {
            CopiedText& self = *static_cast<CopiedText*>(user);
            std::lock_guard guard(self.lock_);
            for (size_t k = 0; k < count; ++k) {
                // An offer without this target leaves the earlier offered_ standing.
                if (std::strcmp(given[k].name, "UTF8_STRING") == 0) {
                    self.offered_.assign(reinterpret_cast<const char*>(given[k].data), given[k].len);
                }
            }
            return true;
        };
        made.owns = [](void*) { return true; };
        made.text_line_end = "\n";
        return made;
    }

  private:
    static CopiedText& of(VqClipboardWatch* watch) { return *reinterpret_cast<CopiedText*>(watch); }
    bool wait()
    {
        std::unique_lock guard(lock_);
        // Copies made before the wait are not lost, but they merge: with seen_ at 1 and sequence_
        // at 3, one wake covers both.
        changed_.wait(guard, [&] { return stopped_ || sequence_ != seen_; });
        seen_ = sequence_;
        return !stopped_;
    }
    void stop()
    {
        std::lock_guard guard(lock_);
        stopped_ = true;
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::string text_;
    std::string handed_;
    std::string offered_;
    std::uint32_t sequence_ = 0;
    std::uint32_t seen_ = 0;
    int released_ = 0;
    bool stopped_ = false;
};

} // namespace velqa::clipboard_store::testing
