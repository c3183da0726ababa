#pragma once
// Answers the next message box of the kit once it shows, with the button of the given label, and
// keeps what it showed; what it saw stays empty while no question came.

#include "ui/kit/standard_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqa::test {

struct Question {
    QString title;
    QString text;
};

class QuestionAnswerer {
  public:
    explicit QuestionAnswerer(QString button) : button_(std::move(button))
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    Question seen;
    bool answered() const { return !timer_.isActive(); }

  private:
    void answer()
    {
        auto* dialog = qobject_cast<StandardDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer_.stop();
        seen = {dialog->title_label->text(), dialog->text_label->text()};
        for (QAbstractButton* candidate : dialog->findChildren<QAbstractButton*>()) {
            if (candidate->text() == button_) {
                candidate->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button_.toStdString();
        dialog->reject();
    }

    QString button_;
    QTimer timer_;
};

} // namespace velqa::test
