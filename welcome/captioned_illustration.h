#pragma once
// An illustration of a looping demonstration above a muted caption, centred in its column:
// the mouse shortcut and finish pages' illustrations. GUI thread only.

#include "welcome/base_page.h"

#include <QMargins>

namespace velqa {

class CaptionedIllustration : public IllustrationArea {
    Q_OBJECT
  public:
    using IllustrationArea::IllustrationArea;
    void update_caption() override;
    void apply_theme() override;

    QLabel* caption = nullptr;

  protected:
    // A stretch, the demonstration, the caption at its design size and a stretch.
    void build_with(welcome_demo::LoopingDemo* looping, const QMargins& margins, int caption_size);
    virtual QString caption_text() const = 0;
};

} // namespace velqa
