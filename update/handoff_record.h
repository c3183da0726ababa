#pragma once
// The path of the result file of the last installation handed over to the helper's worker. The
// process that handed over quits before the worker ends, so the next start reads how that
// installation went: the record lies in the updater cache root and is read once.

#include <QString>

#include <optional>

namespace velqa {

struct HandoffFailure {
    QString code;
    QString message; // the helper's own text
};

// Remembers result_path for the next start; never fails (a lost record loses only the notice).
void record_handoff(const QString& result_path);

enum class HandoffState { none, pending, complete, failed };

struct HandoffResult {
    HandoffState state = HandoffState::none;
    HandoffFailure failure; // when failed
};

// pending while the worker has not written its result yet; once it has, the record is removed
// and complete or failed is reported this once.
HandoffResult take_handoff_result();

} // namespace velqa
