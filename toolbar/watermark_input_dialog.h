#pragma once
// The "Input Watermark" dialog: the watermark text with its capture-time placeholders ("$format$"),
// a time button that inserts one, a menu of ready-made formats with a live example each, and a
// preview of the expanded text. GUI thread only.

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QLabel;
class QMenu;
class QTextEdit;
class QToolButton;

namespace velqa {

class ToolSettingsManager;

struct WatermarkTimeFormat {
    const char* short_name;
    QString format;
    const char* description;
};

const std::vector<WatermarkTimeFormat>& watermark_time_formats();
QString watermark_time_token(const QString& format);

class WatermarkInputDialog : public QDialog {
    Q_OBJECT

  public:
    WatermarkInputDialog(const QString& text, const QString& time_format, QWidget* parent = nullptr);

    const QString& time_format() const { return time_format_; }
    QTextEdit* text_edit() const { return text_edit_; }
    QLabel* preview_label() const { return preview_; }
    QToolButton* time_button() const { return time_button_; }
    QMenu* time_menu() const { return time_menu_; }

  public slots:
    void update_preview();
    void update_time_button();
    void rebuild_time_menu();
    void insert_time_token();
    void choose_time_format(const QString& format);

  private:
    QTextEdit* text_edit_ = nullptr;
    QLabel* preview_ = nullptr;
    QToolButton* time_button_ = nullptr;
    QMenu* time_menu_ = nullptr;
    QString time_format_;
};

// Where the dialog opens: below the anchor, above it when there is no room below, kept inside
// the available area. anchor: the anchor's global rectangle; frame: the dialog's frame size.
QPoint watermark_dialog_position(const QRect& anchor, const QSize& frame, const QRect& available);

// Runs the dialog next to anchor with the stored text and time format; stores the time format
// whatever the outcome and returns the text when the dialog was accepted.
std::optional<QString> ask_watermark_text(QWidget* anchor, ToolSettingsManager* settings);

} // namespace velqa
