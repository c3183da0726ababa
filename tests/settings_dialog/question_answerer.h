#pragma once
// Answers the next message boxes of the kit as they show, each with the button of its label in
// turn, and keeps what the last one showed; what it saw stays empty while no question came.

#include "ui/kit/standard_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqa::test {

struct Question {
    QString title;
    QString text;
};

class QuestionAnswerer {
  public:
    explicit QuestionAnswerer(QString button) : QuestionAnswerer(QStringList{std::move(button)}) {}
    explicit QuestionAnswerer(QStringList buttons) : buttons_(std::move(buttons))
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
        if (!dialog || !dialog->isVisible() || dialog == answered_)
            return;
        answered_ = dialog;
        const QString button = buttons_.takeFirst();
        if (buttons_.isEmpty())
            timer_.stop();
        seen = {dialog->title_label->text(), dialog->text_label->text()};
        for (QAbstractButton* candidate : dialog->findChildren<QAbstractButton*>()) {
            if (candidate->text() == button) {
                candidate->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << button.toStdString() << " in: " << seen.text.toStdString();
        dialog->reject();
    }

    QStringList buttons_;
    QPointer<StandardDialog> answered_;
    QTimer timer_;
};

} // namespace velqa::test
