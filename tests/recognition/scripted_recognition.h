#pragma once
// Recognition services for the tests of the result windows: one that answers every image with
// a fixed result, and one whose engine cannot start for a given reason.
#include "recognition/recognize_thread.h"

namespace velqa::test {

inline RecognizeThread::Service answering(OcrResult result)
{
    return {[] { return true; }, [result](const QImage&, const std::atomic<bool>*) { return result; }, nullptr};
}

inline RecognizeThread::Service failing(QString reason)
{
    return {[] { return false; }, nullptr, [reason] { return reason; }};
}

} // namespace velqa::test
