#pragma once
// The record of the resident instance: its process id and creation time in a file of the
// per-user runtime folder. A new resident start reads it to end a verified older instance;
// the hand-over to an elevated instance watches it to see the new copy arrive.

#include <QString>

#include <functional>
#include <optional>

namespace velqa {

// What the record needs to know of a live process: when it was created (the system's own
// measure, compared for equality only) and its executable's file name.
struct ProcessStamp {
    quint64 creation_time = 0;
    QString exe_name; // empty when the image path is unreadable
    bool same_user = false;
};

// The process services the record relies on, handed in by the start-up sequence.
struct ProcessControl {
    std::function<std::optional<ProcessStamp>(qint64 pid)> identity; // empty optional: no such process, or denied
    std::function<bool(qint64 pid)> terminate;                       // exit code 0
    std::function<qint64()> current_pid;
};

// The running system's processes (velqa::process_identity and velqa::terminate_process).
ProcessControl system_process_control();

struct InstanceRecord {
    qint64 pid = 0;
    quint64 start_time = 0;
    bool has_start_time = false;
    bool valid = false;
};

QString instance_record_path();
InstanceRecord read_instance_record(const QString& path);
bool record_names_other_instance(const InstanceRecord& record, qint64 own_pid, const QString& own_file_name,
                                 const ProcessControl& control);

// Ends a verified older instance named by the record. path: the default one when empty.
void end_recorded_instance(const ProcessControl& control, const QString& path = {});

// Ends a verified older instance named by the record, then writes this process into it and
// arranges for its removal at exit. Only the holder of the lock claims. path: the default one
// when empty.
void claim_instance_record(const ProcessControl& control, const QString& path = {});

// At exit: deletes the record only while it still names this process.
void remove_own_instance_record();
void remove_own_instance_record(const QString& path, qint64 own_pid);

} // namespace velqa
