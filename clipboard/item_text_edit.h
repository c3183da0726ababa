#pragma once
// The editor of an item's text (the quick edit, the manage dialog's content form). A font draws a
// control character as a box or as nothing, so the editor shows each by its visible sign, the one
// the rows and the hover card show, as one character the cursor steps over and a key deletes
// whole. The text reads back exactly as it was given: each sign as the character it stands for,
// each line break as the one it was (CR LF, CR, LF or a paragraph separator), and what the
// document would otherwise change (a no-break space, a line separator) as itself; a copy out of
// the editor carries the characters, a paste into it shows them as signs. GUI thread.

#include "ui/kit/text_edit.h"

#include <QObject>
#include <QTextObjectInterface>

namespace velqa::clipboard {

// Lays out and draws the signs of an ItemTextEdit's document.
class ControlSignObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
  public:
    explicit ControlSignObjects(QTextEdit* editor);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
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
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    QString text_between(int from, int to) const;

    ControlSignObjects* signs_;
};

} // namespace velqa::clipboard
