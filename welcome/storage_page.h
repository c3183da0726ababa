#pragma once
// The wizard page that says where captures, the clipboard history and the settings file are
// kept. The clipboard folder and the settings location move the moment they are changed; the
// auto-save switch and the save folder are written by save(). GUI thread only.

#include "welcome/base_page.h"

class QLineEdit;

namespace velqa {

class LineEdit;
class PushButton;
class ToolSettingsManager;

class StorageIllus : public IllustrationArea {
    Q_OBJECT
  public:
    using IllustrationArea::IllustrationArea;
    void build_content() override;
};

class StoragePage : public BasePage {
    Q_OBJECT
  public:
    StoragePage(ToolSettingsManager& settings, QWidget* parent = nullptr);
    void retranslate() override;
    void save() override;
    IllustrationArea* create_illustration() override;
    void build_controls(QVBoxLayout* layout) override;

    QWidget* save_row = nullptr;
    QWidget* clipboard_row = nullptr;
    QWidget* location_row = nullptr;
    WelcomeToggleSwitch* autosave_switch = nullptr;
    WelcomeToggleSwitch* location_switch = nullptr;
    bool location_switch_available = false;
    LineEdit* save_path_edit = nullptr;
    LineEdit* clipboard_path_edit = nullptr;
    LineEdit* settings_path_edit = nullptr;
    PushButton* save_folder_button = nullptr;
    PushButton* clipboard_folder_button = nullptr;

  private:
    QString location_description() const;
    void choose_save_folder();
    void change_clipboard_folder();
    void switch_location(bool to_program_folder);

    ToolSettingsManager& settings_;
    QLabel* save_title_ = nullptr;
    QLabel* save_description_ = nullptr;
    QLabel* clipboard_title_ = nullptr;
    QLabel* clipboard_description_ = nullptr;
    QLabel* location_title_ = nullptr;
    QLabel* location_description_ = nullptr;
};

// The folder of a clipboard database path, absolute, native separators; empty for an empty path.
QString clipboard_folder_text(const QString& db_path);

} // namespace velqa
