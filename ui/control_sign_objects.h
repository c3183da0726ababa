#pragma once
// A control character shown in a laid-out document (an editor, a text pin's page) by its visible
// sign (core/control_signs.h), while the document keeps one character in its place: the object
// character with a format that holds the character it stands for. So a cursor steps over a sign
// as one character, a selection's offsets stay those of the text, and whoever reads the document
// back gets the character itself. Any thread that owns the document.

#include <QObject>
#include <QTextFormat>
#include <QTextObjectInterface>

#include <optional>

class QTextDocument;

namespace velqa {

// The format of the object character standing for c, on top of the text's own format there.
QTextCharFormat control_sign_format(char16_t c, QTextCharFormat format = {});
// The character a sign's format stands for; none for any other format.
std::optional<char16_t> signed_character(const QTextFormat& format);
// Whether a document shows c by its sign: every control character but a tab and the line breaks.
bool shown_as_control_sign(char16_t c);

// Lays out and draws the signs of a document, in the pen the layout draws the text around it in.
class ControlSignObjects : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
  public:
    explicit ControlSignObjects(QObject* parent);

    // Makes document draw its signs through this.
    void serve(QTextDocument& document);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

  protected:
    // The sign of format drawn into rect in the painter's pen.
    static void draw_sign(QPainter* painter, const QRectF& rect, QTextDocument* document, const QTextFormat& format);
};

// Replaces each character of document that shown_as_control_sign names by its sign, keeping the
// format it had; the document draws them through a ControlSignObjects it owns. Nothing changes
// in a document without one.
void show_control_signs(QTextDocument& document);
// Whether show_control_signs put a sign into document.
bool shows_control_signs(const QTextDocument& document);
// The document's text as toPlainText gives it, each sign read back as its character.
QString plain_text_of_signed(const QTextDocument& document);

} // namespace velqa
