#pragma once
// What the history list's helpers ask of the item preview: show an item beside a row, or hide
// it. The preview popup answers these; keyboard and list code only ask.

#include "clipboard/clipboard_item.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

namespace velqa::clipboard {

class ItemPreviewRequests {
  public:
    virtual ~ItemPreviewRequests() = default;
    // side: "left" or "right" of the anchor; window_frame: the frame of the list's window.
    virtual void show_preview(const ClipboardItem& item, QPoint anchor, int delay_ms, const QString& side,
                              std::optional<QRect> window_frame) = 0;
    virtual void hide_preview() = 0;
};

} // namespace velqa::clipboard
