#pragma once
// The program's message box (title, body text and a role-ordered button row on a frosted
// frameless dialog) with its blocking and non-blocking forms, and the functions that run any
// dialog, and the file dialogs, window-modal to the window that opened them.
//
// GUI thread only. The blocking functions run a nested event loop; their dialog lives on the
// heap under a guarded pointer, so a parent destroyed meanwhile takes the dialog with it and
// the function still returns (with the answer of closing the dialog).

#include "ui/kit/frameless_window.h"

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

class QCheckBox;
class QFileDialog;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace velqa {

class DialogButtonRow;

struct StandardDialogButton {
    QVariant value;
    QString label;
    int role = 0; // a QDialogButtonBox::ButtonRole
};

class StandardDialog : public FrostedFramelessDialog {
    Q_OBJECT
  public:
    // text_format: plain text unless the caller built the body itself (outside texts such as
    // file names or server errors must not be read as markup).
    StandardDialog(QWidget* parent, const QString& title, const QString& text,
                   Qt::TextFormat text_format = Qt::PlainText);

    static void showMessage(QWidget* parent, const QString& title, const QString& text,
                            Qt::TextFormat text_format = Qt::PlainText);
    static bool askYesNo(QWidget* parent, const QString& title, const QString& text,
                         Qt::TextFormat text_format = Qt::PlainText);
    static QVariant execWithButtons(QWidget* parent, const QString& title, const QString& text,
                                    const std::vector<StandardDialogButton>& buttons,
                                    Qt::TextFormat text_format = Qt::PlainText);
    static std::pair<bool, bool> askYesNoWithCheck(QWidget* parent, const QString& title, const QString& text,
                                                   const QString& check_text, bool checked);
    static StandardDialog* showNonModal(QWidget* parent, const QString& title, const QString& text, bool selectable,
                                        Qt::TextFormat text_format = Qt::PlainText);
    static void showLongText(QWidget* parent, const QString& title, const QString& text);
    static void showTextWithLink(QWidget* parent, const QString& title, const QString& body, const QString& caption,
                                 const QString& link, const QString& link_label);

    QSize sizeHint() const override;

    QLabel* title_label = nullptr;
    QLabel* text_label = nullptr;
    DialogButtonRow* button_row = nullptr;
    // The value of the answer (the clicked button's, or the closing answer).
    QVariant answer;
    QWidget* content = nullptr;
    QVBoxLayout* content_layout = nullptr;

  protected slots:
    void _apply_theme();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QVBoxLayout* dialog_layout_ = nullptr;
};

// Only http and https addresses that name a host are opened from a dialog.
bool is_openable_link(const QString& address);
// The link label's text: the address escaped for markup (apostrophes too), as its own target.
QString link_label_html(const QString& address);

QScrollArea* make_text_scroll_area(QWidget* dialog);
QLabel* make_body_label(const QString& text, QWidget* parent);

int exec_dialog(QDialog* dialog, QWidget* parent = nullptr);
// Where a file dialog for the user's own files starts: the writable Documents location when that
// folder exists, otherwise the home folder (a system may name a Documents folder it never made).
QString user_documents_folder();
// The folder chooser opens in the nearest folder of directory that exists, else the home folder.
QString get_existing_directory(QWidget* parent, const QString& caption, const QString& directory);
QString nearest_existing_folder(const QString& path);
std::pair<QString, QString> get_open_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                               const QString& filter);
std::pair<QString, QString> get_save_file_name(QWidget* parent, const QString& caption, const QString& directory,
                                               const QString& filter);
// Takes the dialog over, runs it window-modally and deletes it (if it still exists).
std::pair<QString, QString> exec_file_dialog(QFileDialog* dialog);

} // namespace velqa
