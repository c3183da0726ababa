#pragma once
// Writing a file so that its name only ever holds a complete file: the bytes go to a new hidden
// sibling, every write and the sync to disk are checked, and only then does the sibling take the
// name (renamed over what is there, or linked to a name that must still be free). A crash at any
// moment leaves the name as it was or holding the whole file; a failure leaves it as it was.
// Threads: any thread.

#include <QByteArray>
#include <QString>

namespace velqa::platform {

enum class NameRule {
    replace,   // the new file takes the name, atomically, whatever was there
    keep_free, // the name must still be free; when it was taken meanwhile the write fails
};

// False with the system's reason in error on any failure; the temporary sibling is removed then.
bool write_file_durably(const QString& path, const QByteArray& bytes, NameRule rule, QString* error = nullptr);

// Creates a new empty file (exclusive: false when anything is at path, a link included).
bool create_new_empty_file(const QString& path, QString* error = nullptr);

// Test-only faults of write_file_durably, off by default: the write of the temporary fails with
// "No space left on device" once fail_after_bytes bytes are written (negative: never), and the
// sync to disk fails when fail_sync is set. Set before the writes start.
struct DurableWriteFault {
    qint64 fail_after_bytes = -1;
    bool fail_sync = false;
};
void set_durable_write_fault(const DurableWriteFault& fault);

} // namespace velqa::platform
