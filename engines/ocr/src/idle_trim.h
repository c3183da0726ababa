// Gives an engine's arena memory back once the engine has been idle for a while, instead of after
// every recognition: a recognition right after another then finds its buffers still mapped rather
// than faulting hundreds of megabytes of fresh pages in again, and an idle engine still ends up
// holding little memory. One thread per engine, asleep while nothing is due.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace velqa::ocr {

class IdleTrim {
  public:
    // trim runs on the trimming thread, delay after the last use that no later use followed.
    IdleTrim(std::chrono::milliseconds delay, std::function<void()> trim);
    // Waits for a running trim; a trim that is only due is dropped.
    ~IdleTrim();
    IdleTrim(const IdleTrim&) = delete;
    IdleTrim& operator=(const IdleTrim&) = delete;

    // Marks a use: the trim is due delay from now.
    void used();

  private:
    void loop();

    const std::chrono::milliseconds delay_;
    const std::function<void()> trim_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool due_ = false;                           // under lock_
    bool stopping_ = false;                      // under lock_
    std::chrono::steady_clock::time_point at_{}; // under lock_
    std::thread thread_;                         // last: started once the rest is set
};

} // namespace velqa::ocr
