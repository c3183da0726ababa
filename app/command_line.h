#pragma once
// The options of the application role: a capture, pins of image files, a pin of the clipboard.
// Each parser reads the whole argument list (without the program path) and ignores the
// options of the others.

#include "app/instance_request.h"

#include <QStringList>

namespace velqa {

struct CaptureArgs {
    bool requested = false; // some capture option was present
    bool ok = true;         // false once an option was rejected
    CaptureRequest capture;
    QString rejected_option; // the rejected argument as written, empty while ok
};

struct PinArgs {
    bool has_pins = false;
    QStringList files;     // command-line order, repeats kept
    bool rejected = false; // an invalid "--pin" dropped the whole batch
};

CaptureArgs parse_capture_args(const QStringList& args);
PinArgs parse_pin_args(const QStringList& args);
bool has_pin_clipboard_arg(const QStringList& args);

// Logs the refusal of one option and ends the parse's acceptance.
void reject_capture_option(CaptureArgs& result, const QString& option);

} // namespace velqa

namespace velqa {

// What a start does with its command line; the start-up sequence acts on it.
enum class StartKind {
    plain,       // no request: becomes (or hands over to) the resident instance
    pins,        // "--pin" paths: forwarded to the running instance or pinned here
    forwardable, // a capture or pin-clipboard request that may travel to a running instance
    local_only,  // a capture with "--save": the folder is this start's own, never forwarded
    invalid,     // a rejected option, or a request refused in every part: end with exit code 2
};

struct StartPlan {
    StartKind kind = StartKind::plain;
    std::optional<InstanceRequest> request; // with a new id, for every kind but plain and invalid
    CaptureArgs capture;
    PinArgs pins;
    QString refusal; // why an invalid start was refused, for the user's terminal
};

inline constexpr int INVALID_ARGUMENTS_EXIT_CODE = 2;

// Parses pins, capture and pin clipboard in that order; pins win over the other two.
StartPlan plan_start(const QStringList& args);

} // namespace velqa
