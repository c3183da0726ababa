#pragma once
// The recording toolbar's second row, shown in place of the controls once an MP4 file was
// written: play it, show its folder, copy the file, record again, or close. GUI thread.

#include <QObject>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace velqa {

class RecordBarContext;

class RecordSavedRow : public QObject {
    Q_OBJECT

  public:
    // The row below the main row in the toolbar's layout, hidden.
    explicit RecordSavedRow(RecordBarContext& context);

    // The row in place of the controls, for the file at path.
    void show_video_saved(const QString& path);
    void show_copied();
    void hide();
    // margin: the row's top and bottom margin.
    void apply_style(int margin);

    QWidget* row() const { return row_; }
    const std::vector<QPushButton*>& buttons() const { return buttons_; }

  signals:
    void video_open_requested();
    void video_folder_requested();
    void video_copy_requested();
    void video_rerecord_requested();

  private:
    RecordBarContext& context_;
    QWidget* row_ = nullptr;
    QLabel* label_ = nullptr;
    std::vector<QPushButton*> buttons_;
};

} // namespace velqa
