#pragma once
// What the selection information panel asks of the capture editor for "Refresh Background", and
// the features behind the panel's three toggle buttons (rounded corners, aspect-ratio lock,
// border and shadow), which the editor attaches when it has them. GUI thread.

#include <QImage>
#include <QRectF>

#include <memory>
#include <optional>

namespace velqa {

class SystemCursor;

class SelectionInfoHost {
  public:
    virtual ~SelectionInfoHost() = default;
    virtual bool is_session_ended() const = 0;
    // Makes the editor's window invisible to screen captures (or visible again).
    virtual void set_excluded_from_capture(bool exclude) = 0;
    virtual std::shared_ptr<SystemCursor> cursor_snapshot() const = 0;
    virtual void replace_background_image(const QImage& image) = 0;

    // Set by the panel once it asked for the exclusion; the editor's teardown clears it.
    bool excluded_from_capture = false;
};

// One of the toggle features of the panel, made by the editor for the session.
class SelectionFeature {
  public:
    virtual ~SelectionFeature() = default;
    // rect: the selection when the feature is switched on (the ratio lock takes its ratio).
    virtual void set_enabled(bool on, std::optional<QRectF> rect) = 0;
    // Removes the feature from the selection and the export for good.
    virtual void detach() = 0;
};

struct SelectionFeatures {
    std::unique_ptr<SelectionFeature> rounded;
    std::unique_ptr<SelectionFeature> lock_ratio;
    std::unique_ptr<SelectionFeature> border;
};

} // namespace velqa
