#pragma once
// The translation painted over a capture, as the capture editor drives it: shown for the
// selection, switched between original and translation, re-run for another service or language,
// suspended while the selection moves and handed to a pin made from the same selection. The
// recognition, translation and painting behind it belong to a part of the program above the
// editor, which makes it through CaptureHandOffs::make_in_place_translation. GUI thread.

#include <QObject>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace velqa {

class InPlaceTranslation : public QObject {
    Q_OBJECT
  public:
    using Provider = std::pair<QString, QString>; // (id, label)
    using QObject::QObject;

    // False when nothing can be shown (no image, or the selection lies outside it).
    virtual bool show_for_selection(const QRectF& selection) = 0;
    // Stops the work and hides the layer, staying shown for the next show_for_selection.
    virtual void suspend() = 0;
    // Stops the work, keeping what is painted.
    virtual void cancel() = 0;
    // Stops the work and takes the layer away; the next show_for_selection continues.
    virtual void hide() = 0;
    virtual bool is_shown() const = 0;
    virtual bool shows_original() const = 0;
    virtual bool is_busy() const = 0;
    // Whether some block carries a translation.
    virtual bool has_translation() const = 0;
    // The image pixels a selection maps to, and those translated now.
    virtual QRect image_rect(const QRectF& selection) const = 0;
    virtual QRect current_image_rect() const = 0;
    // Translated and total blocks while busy; (0, 0) otherwise.
    virtual std::pair<int, int> progress() const = 0;
    virtual std::vector<Provider> available_providers() const = 0;
    // The translated blocks as a pin takes them over; opaque to the editor.
    virtual QVariant blocks_for_pin() const = 0;

  public slots:
    virtual void set_show_original(bool original) = 0;
    virtual void set_target_language(const QString& code) = 0;
    virtual void set_provider(const QString& id) = 0;

  signals:
    void layer_changed();
    void shown_changed(bool shown);
    void busy_changed(bool busy);
    void waiting_changed();
    void failed(const QString& message);
    void partly_failed(const QString& message);
    void nothing_to_translate();
};

} // namespace velqa
