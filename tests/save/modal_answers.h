#pragma once
// Answers the modal boxes and prompts a dialog opens while a test drives it: each queued answer
// handles the next such window that shows, in order, and what the boxes said is kept.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

class QWidget;

namespace velqa::test {

class ModalAnswers : public QObject {
  public:
    ModalAnswers();
    ~ModalAnswers() override;

    // The next message box: the button with this label is clicked.
    void press(const QString& button_label);
    // The next tag-name prompt: its text replaced (unless empty) and Save or Cancel pressed.
    void name(const QString& text, bool save = true);

    bool all_answered() const { return answers_.empty(); }
    // "title: text" of every message box answered, in order.
    const QStringList& boxes() const { return boxes_; }

  private:
    void poll();

    std::deque<std::function<bool(QWidget*)>> answers_;
    QStringList boxes_;
    QTimer timer_;
};

} // namespace velqa::test
