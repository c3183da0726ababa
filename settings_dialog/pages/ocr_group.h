#pragma once
// The general page's "Text Recognition" group: the OCR engine and PP-OCR model, the model
// manager, idle release, the result window's place and direct copying. Which engines are usable
// is found on a worker thread and shown when it arrives. GUI thread only.

#include "settings_dialog/settings_page.h"

#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QVBoxLayout;
class QWidget;

namespace velqa {

// An OCR engine choice: "auto", "oneocr", or "ppocr_rust:" followed by a model id.
struct OcrEngineChoice {
    QString engine;
    std::optional<QString> model;
};
OcrEngineChoice parse_ocr_engine_choice(const QString& text);
// The choice the engine combo stands for: its "selected" property while "manage_models" is
// current, otherwise the current item's value.
QString ocr_engine_combo_value(const QComboBox* combo);

class PageContext;

// The model manager and the model downloads live above the pages; the application installs
// them. Without an opener the page offers no model manager.
struct OcrModelHooks {
    // Runs the model manager modally over parent. removed is called with each deleted model's id
    // and a function that shows a text in the manager's status line; changed on each change.
    std::function<void(
        QWidget* parent,
        std::function<void(const QString& id, const std::function<void(const QString&)>& status)> removed,
        std::function<void()> changed)>
        open_model_dialog;
    // Whether this build can download models; without it the engine list offers no download.
    std::function<bool()> downloads_available;
    // Calls changed, with context as receiver, whenever the installed models change.
    std::function<void(QObject* context, std::function<void()> changed)> watch_installed_models;
};
OcrModelHooks& ocr_model_hooks();

void add_ocr_group(PageContext* context, QWidget* content, QVBoxLayout* layout);

// The engine choice of the group: its combo lists the engines and models the OCR state found
// usable, the stored choice among them; the save switches the running engine and model when the
// choice differs from the stored one.
class OcrEngineSetting : public SettingsPage {
  public:
    OcrEngineSetting(PageContext* context, QComboBox* combo);

    const QWidget* anchor() const override;
    QString save_name() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

    // The OCR state the list was last made from (see load_ocr_state), null before the first
    // scan, and the refresh that scans again.
    std::shared_ptr<QVariantMap> state;
    std::function<void()> refresh;

  private:
    QPointer<PageContext> context_;
    QPointer<QComboBox> combo_;
};

// The OCR state: "has_oneocr", "oneocr_installable", "runtime_ready", "installed_models",
// "catalog_models".
QMap<QString, QVariant> load_ocr_state(const QString& models_folder, const QString& runtime_path);
void ensure_ocr_refresh(PageContext* context);
void apply_ocr_state(PageContext* context);
void fill_ocr_engine_combo(PageContext* context, const QString& engine, const QString& model);
void fill_ocr_engine_combo(QComboBox* combo, const QString& engine, const QString& model);
void on_ocr_model_removed(PageContext* context, const QString& id, const std::function<void(const QString&)>& status);

} // namespace velqa
