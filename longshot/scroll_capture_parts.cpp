/*
 * Keeps the constructor and destructor where the includes make each part's type complete, as
 * std::unique_ptr needs for deleting them; the constructor itself leaves all parts null.
 */
#include "longshot/scroll_capture_parts.h"

#include "longshot/scroll_auto_scroll.h"
#include "longshot/scroll_controls.h"
#include "longshot/scroll_edge_extension.h"
#include "longshot/scroll_frame_source.h"
#include "longshot/scroll_global_input.h"
#include "longshot/scroll_hand_over.h"
#include "longshot/scroll_output.h"
#include "longshot/scroll_preview_card.h"
#include "longshot/scroll_stitch_driver.h"
#include "longshot/scroll_window_placement.h"

namespace velqa {

ScrollParts::ScrollParts(ScrollContext& context) : context(context) {}

ScrollParts::~ScrollParts() = default;

} // namespace velqa
