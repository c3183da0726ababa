#pragma once
// The resumable builder of one settings page. A page builder is a coroutine that starts
// suspended, builds one card group per resumption and finally hands out the page's scroll area,
// so the dialog can build a page in idle time slices or all at once. A builder that throws keeps
// its error for the caller that resumed it. GUI thread only.

// moc cannot parse the coroutine header; it needs nothing of this file.
#ifndef Q_MOC_RUN
#include <coroutine>
#include <exception>
#include <utility>

class QWidget;

namespace velqa {

class PageBuild {
  public:
    struct promise_type {
        QWidget* result = nullptr;
        std::exception_ptr error;

        PageBuild get_return_object() { return PageBuild(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_value(QWidget* page) { result = page; }
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    PageBuild() = default;
    explicit PageBuild(Handle handle) : handle_(handle) {}
    PageBuild(PageBuild&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    PageBuild& operator=(PageBuild&& other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    PageBuild(const PageBuild&) = delete;
    PageBuild& operator=(const PageBuild&) = delete;
    ~PageBuild() { reset(); }

    bool valid() const { return static_cast<bool>(handle_); }
    bool done() const { return !handle_ || handle_.done(); }
    // Runs one step; a step's error is thrown here, after which the build is finished.
    void resume()
    {
        if (done())
            return;
        handle_.resume();
        if (auto error = std::exchange(handle_.promise().error, nullptr))
            std::rethrow_exception(error);
    }
    QWidget* result() const { return handle_ ? handle_.promise().result : nullptr; }
    void reset()
    {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }

  private:
    Handle handle_;
};

// What a builder awaits after each card group.
using NextSection = std::suspend_always;

} // namespace velqa

#endif // Q_MOC_RUN
