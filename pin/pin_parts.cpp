#include "pin/pin_parts.h"

#include "pin/pin_mouse_bindings.h"
#include "pin/pin_output.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_toolbar_holder.h"
#include "pin/pin_window_translation.h"

namespace velqa {

PinParts::PinParts(PinContext& context) : context(context) {}

PinParts::~PinParts() = default;

} // namespace velqa
