// The calls under way into ONNX Runtime, and their end when the process exits: once closed, no
// call goes into the runtime any more, so that nothing runs inside it while the exit tears down
// its library's static objects under a recognition the exit wait gave up on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velqa::ocr {

class RuntimeGate {
  public:
    // True when a call may go into the runtime; leave() then follows it. False once closed.
    bool enter();
    void leave();
    // Refuses every later enter() and waits up to wait for the calls under way to leave; true
    // when none is left inside.
    bool close(std::chrono::milliseconds wait);
    bool closed();

  private:
    std::mutex lock_;
    std::condition_variable left_;
    int inside_ = 0;      // under lock_
    bool closed_ = false; // under lock_
};

} // namespace velqa::ocr
