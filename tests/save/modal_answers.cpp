/*
 * Answers modal windows from a 5 ms timer, which keeps firing inside their nested event loops
 * while the test's own call is blocked. Queued closures each recognise one kind of window; poll()
 * offers visible modal windows to the front closure only and removes it once it returns true. A
 * window of another kind leaves the queue waiting.
 */
#include "modal_answers.h"

#include "save/path_tag_name_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"

#include <QApplication>
#include <QLabel>

namespace velqa::test {

ModalAnswers::ModalAnswers()
{
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswers::poll);
    timer_.start();
}

ModalAnswers::~ModalAnswers() = default;

void ModalAnswers::press(const QString& button_label)
{
    answers_.push_back([this, button_label](QWidget* window) {
        auto* box = qobject_cast<StandardDialog*>(window);
        if (!box)
            return false;
        for (PushButton* button : box->findChildren<PushButton*>()) {
            if (button->text() != button_label)
                continue;
            // The text is recorded before the click, because the click can close the box.
            boxes_ << box->windowTitle() + QStringLiteral(": ") + box->text_label->text();
            button->click();
            return true;
        }
        return false;
    });
}

void ModalAnswers::name(const QString& text, bool save)
{
    answers_.push_back([text, save](QWidget* window) {
        auto* prompt = qobject_cast<PathTagNameDialog*>(window);
        if (!prompt)
            return false;
        if (!text.isEmpty())
            prompt->name_edit()->setText(text);
        if (save)
            prompt->save_button()->click();
        else
            prompt->reject();
        return true;
    });
}

void ModalAnswers::poll()
{
    if (answers_.empty())
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->isModal())
            continue;
        if (answers_.front()(window)) {
            answers_.pop_front();
            // At most one window is answered per tick; the next answer gets a newly read window
            // list.
            return;
        }
    }
}

} // namespace velqa::test
