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
    QString reason;          // what is wrong with it, for the user's terminal; empty while ok
};

struct PinArgs {
    bool has_pins = false;
    QStringList files;     // command-line order, repeats kept
    bool rejected = false; // an invalid "--pin" dropped the whole batch
};

CaptureArgs parse_capture_args(const QStringList& args);
PinArgs parse_pin_args(const QStringList& args);
bool has_pin_clipboard_arg(const QStringList& args);

// Logs the refusal of one option and ends the parse's acceptance; reason says what is wrong.
void reject_capture_option(CaptureArgs& result, const QString& option, const QString& reason);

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

// What a start answers on the terminal without starting anything: the usage for "--help", the
// version for "--version", and the refusal of an argument no option takes. Such a start never
// reaches a running instance, so a mistyped option cannot replace it.
struct TerminalAnswer {
    int exit_code = 0;
    QString out;   // for the standard output
    QString error; // for the error output
};

// The options with their values, as "--help" prints them.
QString command_line_usage();
// The first argument that is neither an option of the program nor the value of one; empty when
// every argument is known.
QString first_unknown_argument(const QStringList& args);
// An unknown argument is refused first (exit code 2), then "--help" and "--version" are
// answered (exit code 0); nothing when the start goes on.
std::optional<TerminalAnswer> answer_on_terminal(const QStringList& args);

// Why a capture of a fixed region is refused before anything starts: less than 2 x 2 pixels of the
// region lie on the virtual desktop (desktop). A running instance would refuse it only after this
// start had handed it over and ended in success; refused here, the start ends the same way with
// or without one. Empty for any other start.
QString off_desktop_refusal(const StartPlan& plan, const QRect& desktop);

// Parses pins, capture and pin clipboard in that order; pins win over the other two.
StartPlan plan_start(const QStringList& args);
// Why a start with pins is refused when one of its files is not there (the instance that
// opens them would refuse it only after this start had ended in success); empty when all are.
QString missing_pin_refusal(const StartPlan& plan);

} // namespace velqa
