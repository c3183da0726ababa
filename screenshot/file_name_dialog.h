#pragma once
// Edits the six file-name rules of captures (screenshots, their original's suffix, pinned
// images, scrolling screenshots, GIF and MP4 recordings) with a live preview of each name,
// checks every rule as it is typed and refuses OK while one is invalid. The settings page runs
// it modally and stores what it returns. GUI thread only.

#include "ui/kit/fluent_dialog.h"
#include "ui/kit/labels.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class QLabel;
class QStackedWidget;

namespace velqa {

class LineEdit;
class PrimaryPushButton;

// A caption that shows its full text elided in the middle to its width.
class FileNamePreview : public CaptionLabel {
    Q_OBJECT

  public:
    explicit FileNamePreview(QWidget* parent = nullptr);
    void set_full_text(const QString& text);
    const QString& full_text() const { return full_text_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();

    QString full_text_;
};

class FileNameDialog : public FluentDialog {
    Q_OBJECT

  public:
    // A list shorter than six starts its missing rules from the defaults.
    FileNameDialog(const QStringList& rules, QWidget* parent, const QString& image_format);

    // The six texts in kind order, as typed.
    QStringList rules() const;
    void accept() override;
    void restore_defaults();

    LineEdit* rule_edit(int kind) const { return rule_edits_.value(kind); }
    FileNamePreview* preview(int kind) const { return previews_.value(kind); }
    QLabel* error_label() const { return error_label_; }
    QStackedWidget* message_stack() const { return message_stack_; }
    PrimaryPushButton* ok_button() const { return ok_button_; }

  private:
    void refresh();
    QWidget* make_error_row();

    QList<LineEdit*> rule_edits_;
    QList<FileNamePreview*> previews_;
    QStringList titles_;
    QStackedWidget* message_stack_ = nullptr;
    QLabel* error_label_ = nullptr;
    PrimaryPushButton* ok_button_ = nullptr;
    QDateTime preview_time_;
    QString extension_;
};

} // namespace velqa
