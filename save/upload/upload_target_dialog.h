#pragma once
// Adds or edits one upload target: service presets that fill the endpoint, region and
// addressing, the endpoint kept in step with the region until the user changes it by hand, the
// link an upload would give shown while typing, each field checked with its message below it,
// and a test upload before saving. The dialog writes nothing to the settings; its caller stores
// target() when it is accepted.
// GUI thread only; the test upload runs on the upload flow's background task.

#include "save/upload/upload_target.h"
#include "ui/kit/fluent_dialog.h"

#include <QHash>
#include <QList>
#include <QPair>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace velqa {

class ElidedLabel;
class PushButton;

class UploadTargetDialog : public FluentDialog {
    Q_OBJECT
  public:
    UploadTargetDialog(const upload::Target& target, const QList<upload::Target>& others, bool is_new,
                       QWidget* parent = nullptr);
    ~UploadTargetDialog() override;

    upload::Target target() const;
    bool validate_fields();
    void run_test();

    // The widgets, for the tests and the gallery.
    QLineEdit* field(const QString& key) const;
    QComboBox* preset_box() const { return preset_box_; }
    QComboBox* addressing_box() const { return addressing_box_; }
    QLabel* error_label(const QString& key) const { return error_labels_.value(key); }
    QString preview_text() const { return preview_text_; }
    QLabel* test_result() const { return test_result_; }
    PushButton* test_button() const { return test_button_; }
    PushButton* save_button() const { return save_button_; }
    QScrollArea* scroll_area() const { return scroll_; }

  private:
    void add_row(const QString& key, const char* label, QWidget* widget);
    void apply_preset(int index);
    void on_region_edited(const QString& region);
    void refresh_preview();
    void show_test_result(const QString& text, bool error);
    void select_addressing(upload::Addressing addressing);

    upload::Target target_;
    QList<upload::Target> others_;
    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QLabel*> error_labels_;
    QList<QLabel*> captions_;
    QList<QPair<QLineEdit*, QString>> rows_;
    QComboBox* preset_box_ = nullptr;
    QComboBox* addressing_box_ = nullptr;
    ElidedLabel* preview_ = nullptr;
    QString preview_text_;
    QLabel* test_result_ = nullptr;
    PushButton* test_button_ = nullptr;
    PushButton* save_button_ = nullptr;
    PushButton* cancel_button_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QString last_region_;
};

} // namespace velqa
