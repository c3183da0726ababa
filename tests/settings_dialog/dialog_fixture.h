#pragma once
// A settings dialog over a throw-away settings.ini, with small test pages installed under the
// page table's builder names: each registers a few controls the way the real pages do.

#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"

#include <QColor>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace velqa::test {

// The test pages, by the page table's names.
PageBuild create_hotkey_page(PageContext* context);
PageBuild create_general_page(PageContext* context);
PageBuild create_clipboard_page(PageContext* context);
PageBuild create_appearance_page(PageContext* context);
PageBuild create_translation_page(PageContext* context);
PageBuild create_log_page(PageContext* context);
PageBuild create_misc_page(PageContext* context);
PageBuild create_developer_page(PageContext* context);
PageBuild create_about_page(PageContext* context);
PageBuild create_mouse_page(PageContext* context);
PageBuild create_pin_page(PageContext* context);
PageBuild create_screen_annotation_page(PageContext* context);

// Puts the test pages into the page table.
void install_test_pages();

// How many sections of the translation test page have run, and the time one section takes.
extern int translation_sections_built;
inline constexpr int kTranslationSections = 6;
inline constexpr int kSlowSectionMs = 5;

class DialogFixture {
  public:
    DialogFixture();
    ~DialogFixture();

    QString ini_path() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // What a second reader finds in the file now.
    QVariant stored(const QString& path) const;
    QStringList stored_keys() const;
    SettingsDialog& make_dialog();

    QTemporaryDir dir;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> settings;
    std::unique_ptr<SettingsDialog> dialog;

  private:
    // The process-wide look as the test found it. A test may attach it to its own store, which
    // is gone once the test ends: a later test's save of a colour would write through it.
    struct Look {
        ToolSettingsManager* settings;
        QColor theme_color;
        QColor mask_color;
        int selection_border_width;
        QString selection_handle_style;
        QString selection_handle_size;
    };
    Look look_before_;
};

} // namespace velqa::test
