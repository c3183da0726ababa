#pragma once
// The model behind the clipboard-history window, a frame over its parts: the pages of the view
// (HistoryPages: loading, read-ahead, filters, the group shown, new items), the paste road
// (HistoryPaste), the edits of items and groups (HistoryEdits) and the context menus
// (HistoryMenus). It owns the context they share (ControllerContext: the store facade, the loaded
// rows and the view) and answers what a part asks of it (ControllerFrame); callers reach the part
// they use. GUI thread.

#include "clipboard/history/controller_context.h"
#include "clipboard/history/history_edits.h"
#include "clipboard/history/history_menus.h"
#include "clipboard/history/history_pages.h"
#include "clipboard/history/history_paste.h"

#include <QObject>

#include <memory>

namespace velqa::clipboard {

class ClipboardManager;

class ClipboardController : public QObject, private ControllerFrame {
    Q_OBJECT

  public:
    static constexpr int kPageSize = HistoryPages::kPageSize;

    explicit ClipboardController(ClipboardManager* manager, QObject* parent = nullptr);
    ~ClipboardController() override;

    ClipboardManager* manager() const { return context_.store; }
    const LoadedRows& rows() const { return context_.rows; }
    HistoryPages& pages() const { return *pages_; }
    HistoryPaste& paste() const { return *paste_; }
    HistoryEdits& edits() const { return *edits_; }
    const HistoryMenus& menus() const { return *menus_; }

    // The paste target is followed while the history window shows; a shown window reloads.
    void on_window_shown();
    void on_window_hidden();

  private:
    void reload() override;

    ControllerContext context_;
    // Made in this order, gone in the reverse one.
    std::unique_ptr<HistoryPages> pages_;
    std::unique_ptr<HistoryPaste> paste_;
    std::unique_ptr<HistoryEdits> edits_;
    std::unique_ptr<HistoryMenus> menus_;
};

} // namespace velqa::clipboard
