#pragma once
// The manage dialog's Import/Export page: the text saved in groups backed up to a CSV file in a
// chosen encoding, and such a file read back into groups of the same names. The page is built
// into the dialog's detail column and its widgets go with that column's next form. GUI thread.

#include "clipboard/csv/csv_transfer.h"
#include "ui/kit/fluent_icon.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace velqa {
class ComboBox;
class PushButton;
} // namespace velqa

namespace velqa::clipboard {

class ClipboardManager;
class CsvImportTask;

// A titled card of the Import/Export page, with its icon and description; the caller adds its
// controls to the returned layout.
std::pair<QFrame*, QVBoxLayout*> make_section_card(IconArg icon, const QString& title, const QString& description);

// The message of a finished import: the items added, then, each when there is any, the rows
// merged into items the history held, those already in their group, those their group refused
// and those the file left out.
QString import_summary(const ImportOutcome& outcome, qint64 left_out);

class ManageImportExport : public QObject {
    Q_OBJECT
  public:
    // window: the parent of the file choosers and messages.
    ManageImportExport(ClipboardManager* store, QWidget* window);

    // The export and import cards, added to layout as children of page.
    void build_page(QWidget* page, QVBoxLayout* layout);
    // Measured again once the dialog scale has given the page's widgets their fonts.
    void fit_widths(QWidget* page);
    void export_csv();
    void import_csv();
    ComboBox* encoding_box() const;
    // The page's widgets are about to go.
    void forget_page() { encoding_box_.clear(); }

  signals:
    // Rows were stored into groups.
    void imported();

  private:
    // Logs and shows the outcome of an import that has ended and whose worker is done; target:
    // the store it wrote into.
    void report_import(const CsvImportTask& task, const std::shared_ptr<VqClipboard>& target);
    PushButton* make_action_button(QWidget* page, const QString& text, void (ManageImportExport::*method)());

    ClipboardManager* store_;
    QWidget* window_;
    QPointer<ComboBox> encoding_box_;
};

} // namespace velqa::clipboard
