// The expected failures of the OCR engine: a message text that goes back through the error buffer.
// Anything else that escapes a flat function is a fault and goes to the panic slot.
#pragma once

#include <stdexcept>
#include <string>

namespace velqa::ocr {

class OcrError : public std::runtime_error {
  public:
    explicit OcrError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace velqa::ocr
