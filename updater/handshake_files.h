#pragma once
// The worker folder in the cache: the worker's request and its own copy of the updater, and the
// one-member JSON files through which the launcher and the worker hand the installation over,
// each looked for every 25 ms.

#include "updater/failure.h"
#include "updater/installed_processes.h"

#include <chrono>
#include <string>

namespace velqa::updater {

class WorkerFolder {
  public:
    // A fresh identifier's folder inside the cache root (it must not exist yet).
    static Result<WorkerFolder> create(const std::string& root);
    // The folder given to a worker; its name is the worker identifier.
    static Result<WorkerFolder> open(const std::string& path);

    const std::string& path() const { return path_; }
    const std::string& identifier() const { return identifier_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool exists(const std::string& name) const;
    // {"<key>": true} into name.
    Status write_flag(const std::string& name, const char* key) const;
    // True once name exists, false when limit passed first.
    bool wait_for(const std::string& name, std::chrono::milliseconds limit) const;
    // "ready.json"; a "result.json" first ends the wait with the worker's failure (code "worker").
    Status wait_for_ready(std::chrono::milliseconds limit) const;
    // Asks the worker to give up ("cancel.json") and gives it up to 2.5 s to end.
    void cancel(const ProcessWatch& worker) const;

  private:
    WorkerFolder(std::string path, std::string identifier);

    std::string path_;
    std::string identifier_;
};

} // namespace velqa::updater
