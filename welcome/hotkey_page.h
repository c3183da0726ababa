#pragma once
// The wizard page that gives each of the five global functions its first hotkey; the other
// three binding slots keep what is stored. Its scene acts out the function whose row is lit.
// GUI thread only.

#include "welcome/base_page.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace velqa {

class HotkeyEdit;
class ToolSettingsManager;

struct HotkeyFunctionRow {
    const char* function;
    const char* label; // English source in the context "SettingsDialog"
    bool required;
};

class HotkeyIllus : public IllustrationArea {
    Q_OBJECT
  public:
    using IllustrationArea::IllustrationArea;
    void build_content() override;
};

class HotkeyPage : public BasePage {
    Q_OBJECT
  public:
    static const QList<HotkeyFunctionRow>& function_rows();

    HotkeyPage(ToolSettingsManager& settings, QWidget* parent = nullptr);
    ~HotkeyPage() override;
    void retranslate() override;
    void save() override;
    IllustrationArea* create_illustration() override;
    void build_controls(QVBoxLayout* layout) override;
    void sync_scene();

    QList<HotkeyEdit*> editors;
    QList<QLabel*> row_labels;

  private:
    bool check_duplicates();

    ToolSettingsManager& settings_;
    QLabel* hint_ = nullptr;
    QPointer<HotkeyEdit> focused_;
    QMetaObject::Connection focus_connection_;
};

} // namespace velqa
