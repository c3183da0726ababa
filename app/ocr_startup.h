#pragma once
// What a start does for text recognition: hand the OCR settings to the OCR service, place the
// runtime the program carries, and load the chosen engine ahead of the first recognition.
// apply_ocr_settings runs on the GUI thread; the two jobs on the warm-ups' worker thread.

#include <QString>

namespace velqa {

class ToolSettingsManager;

// True when the program carries an ONNX Runtime library to place.
bool carries_onnx_runtime();
void apply_ocr_settings(const ToolSettingsManager& settings);
void place_carried_runtime_job();
void preload_ocr_job();

} // namespace velqa
