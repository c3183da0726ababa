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

class QComboBox;
class QVBoxLayout;
class QWidget;

namespace velqa {

class SettingsDialog;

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
    // Calls changed, with context as receiver, whenever the installed models change.
    std::function<void(QObject* context, std::function<void()> changed)> watch_installed_models;
};
OcrModelHooks& ocr_model_hooks();

void add_ocr_group(SettingsDialog* dialog, QWidget* content, QVBoxLayout* layout);

// The engine choice of the group: its combo lists the engines and models the OCR state found
// usable, the stored choice among them; the save switches the running engine and model when the
// choice differs from the stored one.
class OcrEngineSetting : public SettingsPage {
  public:
    OcrEngineSetting(SettingsDialog* dialog, QComboBox* combo);

    const QWidget* anchor() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

    // The OCR state the list was last made from (see load_ocr_state), null before the first
    // scan, and the refresh that scans again.
    std::shared_ptr<QVariantMap> state;
    std::function<void()> refresh;

  private:
    QPointer<SettingsDialog> dialog_;
    QPointer<QComboBox> combo_;
};

// The OCR state: "has_oneocr", "oneocr_installable", "runtime_ready", "installed_models",
// "catalog_models".
QMap<QString, QVariant> load_ocr_state(const QString& models_folder, const QString& runtime_path);
void ensure_ocr_refresh(SettingsDialog* dialog);
void apply_ocr_state(SettingsDialog* dialog);
void fill_ocr_engine_combo(SettingsDialog* dialog, const QString& engine, const QString& model);
void on_ocr_model_removed(SettingsDialog* dialog, const QString& id, const std::function<void(const QString&)>& status);

} // namespace velqa
