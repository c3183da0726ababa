#pragma once
// The dashed area of the manage dialog's file form on which a file or folder is dropped; it
// lights up only while the drag carries a local file, and hands the first one to its callback.
// GUI thread only.

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QUrl;

namespace velqa::clipboard {

// The local path of the first URL that names a local file; empty when none does.
QString first_local_file(const QList<QUrl>& urls);

class FileDropZone : public QFrame {
    Q_OBJECT
  public:
    FileDropZone(std::function<void(const QString&)> callback, const QString& text, QWidget* parent);

    QLabel* label = nullptr;
    std::function<void(const QString&)> callback;
    bool drag_active = false;
    QString normal_style;
    QString active_style;

    Q_INVOKABLE void _apply_theme();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void set_active(bool active);
};

} // namespace velqa::clipboard
