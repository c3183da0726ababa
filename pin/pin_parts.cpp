/*
 * Defines the constructor and destructor here, where the part headers are included, because
 * destroying the unique_ptr members needs their types complete.
 */
#include "pin/pin_parts.h"

#include "pin/output/pin_output.h"
#include "pin/pin_mouse_bindings.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/recognition/pin_window_translation.h"
#include "pin/toolbar/pin_toolbar_holder.h"

namespace velqa {

PinParts::PinParts(PinContext& context, PinCommandFrame& frame) : context(context), frame(frame) {}

PinParts::~PinParts() = default;

} // namespace velqa
