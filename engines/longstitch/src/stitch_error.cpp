/*
 * Builds an error's text: a fixed sentence for NoOverlap, prefix plus detail otherwise.
 */
#include "stitch_error.hpp"

namespace velqa::longstitch {

std::string StitchError::text() const
{
    if (kind_ == Kind::NoOverlap)
        return std::string(kNoOverlapText);
    std::string text(kInvalidFramePrefix);
    text += detail_;
    return text;
}

} // namespace velqa::longstitch
