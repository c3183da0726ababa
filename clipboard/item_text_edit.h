#pragma once
// The editor of an item's text (the quick edit, the manage dialog's content form). A font draws a
// control character as a box or as nothing, so the editor shows each by its visible sign, the one
// the rows and the hover card show, as one character the cursor steps over and a key deletes
// whole. The text reads back exactly as it was given: each sign as the character it stands for,
// each line break as the one it was (CR LF, CR, LF or a paragraph separator), and what the
// document would otherwise change (a no-break space, a line separator) as itself; a copy out of
// the editor carries the characters, a paste into it shows them as signs. GUI thread.

#include "ui/control_sign_objects.h"
#include "ui/kit/text_edit.h"

namespace velqa::clipboard {

// Draws the signs of an ItemTextEdit's document, a selected one in the selection's colours.
class EditorSignObjects : public ControlSignObjects {
  public:
    explicit EditorSignObjects(QTextEdit* editor);

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

  private:
    QTextEdit* editor_;
};

class ItemTextEdit : public TextEdit {
  public:
    explicit ItemTextEdit(QWidget* parent = nullptr);

    // Shows text, with an empty undo history.
    void set_text(const QString& text);
    // The text as edited; an unchanged edit gives back the text set, unit for unit.
    QString text() const;

  protected:
    // one_line: the text is one line, every control character a sign, its line breaks and tabs too.
    ItemTextEdit(QWidget* parent, bool one_line);

    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    QString text_between(int from, int to) const;

    EditorSignObjects* signs_;
    bool one_line_ = false;
};

// The one-line field of an item's title (the manage dialog's forms), as ItemTextEdit reads and
// shows a text: a title has no lines to break, so its line breaks and tabs are signs as well and
// a pasted text stays one line. Return and Enter are left to the dialog; Tab moves on.
class ItemTitleEdit : public ItemTextEdit {
  public:
    explicit ItemTitleEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace velqa::clipboard
