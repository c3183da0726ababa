#pragma once
// A file pin's content: a page of file cards drawn again for every size the pin shows, with its
// selection (click, Ctrl-click, keys), opening a card, the copy of the selected files or of the
// paths, and the folder cards as drop targets that copy or move what is dropped on them.

#include "pin/content/pin_content.h"
#include "pin/pin_commands.h"

#include <memory>

namespace velqa {

class FolderDrop;
class PinFileCard;
class PinFileSelection;

class FilePinContent : public PinContent {
  public:
    FilePinContent(const PinContext& context, const PinFileCard& card, QPixmap first);
    ~FilePinContent() override;
    // The row of the cards' image copy (the file rows are the content's own, add_menu_rows).
    static std::span<const PinCommand> commands();

    const PinFileCard* file_card() const override { return card_.get(); }
    PinFileSelection* file_selection() const override { return selection_.get(); }
    // The card under a screen point, or -1.
    int index_at(QPoint global) const;
    bool open_at(QPoint global);

    void refresh_background() override;
    void shutdown() override;
    bool selects_recognised_text() const override { return false; }
    bool copy() override;
    bool copy_own_text() override;
    bool handle_key(QKeyEvent* event) override;
    bool takes_press(const QMouseEvent* event) const override;
    void click(QPoint global, Qt::KeyboardModifiers modifiers) override;
    void double_click(QPoint global) override { open_at(global); }
    void focus_changed() override;
    void describe(PinMenuState& state) const override;
    void add_menu_rows(QMenu* menu, QPoint global) override;
    QRectF fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base) override;
    FilePinContent* files() override { return this; }

  private:
    void attach_folder_drop();
    void report_folder_drop(bool move, bool ok, const QStringList& missing);

    std::unique_ptr<PinFileCard> card_;
    std::unique_ptr<PinFileSelection> selection_;
    std::unique_ptr<FolderDrop> folder_drop_;
};

} // namespace velqa
