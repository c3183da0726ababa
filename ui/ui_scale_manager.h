#pragma once
// The two scale percents (interface and dialog), always snapped to a preset, and the length
// functions built on them. The program scales its own pixels; Qt's scaling is off.
// GUI thread only; both managers are function-local statics.

#include <QObject>
#include <QVariant>

#include <cstdint>
#include <optional>

class QWidget;

namespace velqa {

class KitSettings;

inline constexpr int kScalePresets[] = {80, 90, 100, 110, 125, 150, 175, 200};

class UIScaleManager : public QObject {
    Q_OBJECT
  public:
    static UIScaleManager* instance();

    // Reads the stored percent (100 when nothing readable is stored). Emits nothing.
    void init(KitSettings* settings);
    // Snaps, stores (also when unchanged) and emits scale_changed when it changed.
    bool set_percent(const QVariant& value);
    int percent() const { return percent_; }
    const QString& key() const { return key_; }

  signals:
    void scale_changed();

  protected:
    explicit UIScaleManager(QString key, QString path);

  private:
    QString key_;
    QString path_;
    KitSettings* settings_ = nullptr;
    int percent_ = 100;
};

class DialogScaleManager : public UIScaleManager {
    Q_OBJECT
  public:
    static DialogScaleManager* instance();

  private:
    DialogScaleManager();
};

// Throws std::overflow_error for non-finite values and values outside the signed 64-bit range.
std::int64_t round_half_even(double x);
// 0 stays 0; any other length keeps at least one pixel of its sign.
std::int64_t scale_length(double length, double factor);
// Unreadable values, NaN and infinities give 100 (an infinite stored percent must not stop
// start-up); others are clamped to -1000..1000, rounded and snapped to the nearest preset.
int snap_scale_percent(const QVariant& value);
double variant_to_double(const QVariant& value, bool* ok);

double ui_scale_factor();
int ui_px(double length);
double ui_pxf(double length);
int dialog_px(double length);
double dialog_pxf(double length);
int widget_px(const QWidget* widget, double length);

void apply_dialog_scale(QWidget* widget);
void apply_dialog_scale_recursive(QWidget* widget);
void scale_dialog_font(QWidget* widget);

// The first-start suggestion from the system DPI (dpi absent: the platform's); nothing after
// the first run. Stores it for each scale key not yet stored.
std::optional<int> suggest_initial_scale(KitSettings* settings, const QVariant& dpi = {});

} // namespace velqa
