#pragma once
// One open handle of the system (a file descriptor here), closed when its owner goes: what the
// Qt-free services hold for a lock or a process.

namespace velqa::platform::base {

class SystemHandle {
  public:
    SystemHandle() = default;
    explicit SystemHandle(int value) : value_(value) {}
    SystemHandle(SystemHandle&& other) noexcept : value_(other.value_) { other.value_ = -1; }
    SystemHandle& operator=(SystemHandle&& other) noexcept;
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;
    ~SystemHandle() { reset(); }

    bool valid() const { return value_ >= 0; }
    int get() const { return value_; }
    void reset();

  private:
    int value_ = -1;
};

} // namespace velqa::platform::base
