#pragma once
// What keeps the job a start asked for open: in a one-shot start the process itself (an event-loop
// lock, as QEventLoopLocker), in the resident the answer owed to the start that handed the job
// over, which goes out once the last hold on it is gone. A hold made while a job is open joins it,
// so a job lasts exactly as long as the one-shot process would. Any thread.

#include <QEventLoopLocker>

#include <memory>

namespace velqa {

class JobHold {
  public:
    JobHold();
    JobHold(const JobHold&) = delete;
    JobHold& operator=(const JobHold&) = delete;

  private:
    QEventLoopLocker loop_;
    std::shared_ptr<void> job_;
};

// From now on every new hold joins job, for as long as the job lives; the caller's reference keeps
// it open until the holds made meanwhile take over.
void open_job(const std::shared_ptr<void>& job);

} // namespace velqa
