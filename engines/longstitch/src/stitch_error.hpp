// The engine's one error type: a fixed kind with a fixed text, and a detail for bad frames.
#pragma once

#include <string>
#include <string_view>

namespace velqa::longstitch {

class StitchError {
  public:
    enum class Kind { NoOverlap, InvalidFrame };

    static StitchError no_overlap() { return StitchError(Kind::NoOverlap, {}); }
    static StitchError invalid_frame(std::string detail) { return StitchError(Kind::InvalidFrame, std::move(detail)); }

    Kind kind() const { return kind_; }
    std::string text() const;

  private:
    StitchError(Kind kind, std::string detail) : kind_(kind), detail_(std::move(detail)) {}

    Kind kind_;
    std::string detail_;
};

inline constexpr std::string_view kNoOverlapText = "no overlap found between the two images";
inline constexpr std::string_view kInvalidFramePrefix = "invalid frame: ";

} // namespace velqa::longstitch
