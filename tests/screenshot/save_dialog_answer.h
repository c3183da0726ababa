#pragma once
// Hands the next save dialog that opens to answer, from the event loop of its exec; a dialog
// nobody answers in time is cancelled so that the test fails instead of hanging.

#include "save/save_image_dialog.h"

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

namespace velqa::test {

class SaveDialogAnswer : public QObject {
  public:
    explicit SaveDialogAnswer(std::function<void(SaveImageDialog*)> answer) : answer_(std::move(answer))
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<SaveImageDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                if (++ticks_ > 1000 && QApplication::activeModalWidget())
                    QApplication::activeModalWidget()->close();
                return;
            }
            timer_.stop();
            ++opened;
            answer_(dialog);
        });
        timer_.start(10);
    }
    int opened = 0;

  private:
    std::function<void(SaveImageDialog*)> answer_;
    QTimer timer_;
    int ticks_ = 0;
};

} // namespace velqa::test
