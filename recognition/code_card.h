#pragma once
// One card of the barcode result window: the code's number and symbology, its full text in a
// read-only field that grows to show all of it, a Copy button and, for a web link, an Open
// link button that says "Opened" for a moment or, when nothing takes the link, tells so in a
// toast. The card reports when the pointer enters and leaves it and carries the
// "active" property its style sheet draws a theme-coloured border for. GUI thread only.

#include "platform/file_shell.h"
#include "recognition/barcode_reader.h"
#include "ui/kit/link_opening.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/text_edit.h"

#include <functional>

namespace velqa {

class PushButton;
class PrimaryPushButton;

class CodeBadge : public QWidget {
    Q_OBJECT
  public:
    CodeBadge(int number, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int number_;
};

class CodeText : public TextEdit {
    Q_OBJECT
  public:
    using TextEdit::TextEdit;
};

class CodeCard : public SimpleCardWidget {
    Q_OBJECT
  public:
    CodeCard(int index, const BarcodeResult& code, QWidget* parent = nullptr);

    int index() const { return index_; }
    PushButton* copy_button() const { return copy_button_; }
    // Null when the code is no link.
    PrimaryPushButton* link_button() const { return link_button_; }
    CodeText* text_field() const { return text_; }
    void apply_style() override;

  signals:
    // The card's index when the pointer enters, -1 when it leaves.
    void hovered(int index);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    int index_;
    PushButton* copy_button_ = nullptr;
    PrimaryPushButton* link_button_ = nullptr;
    CodeText* text_ = nullptr;
};

void style_code_text(QTextEdit* field);

} // namespace velqa
