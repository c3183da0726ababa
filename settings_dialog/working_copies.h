#pragma once
// A page's edited copy of a setting that a dialog of its own edits as a whole (the file-name
// rules, the magnifier's colour formats): loaded with the page, compared as one value, written
// when it changed and reset to its default. GUI thread only.

#include "settings/color_formats.h"
#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace velqa {

template <typename T> class WorkingCopy : public SettingsPage {
  public:
    struct Access {
        std::function<T(const ToolSettingsManager&)> load;
        std::function<T()> defaults;
        // The value the snapshot compares.
        std::function<QVariant(const T&)> compared;
        std::function<void(ToolSettingsManager&, const T&)> write;
    };

    WorkingCopy(QString name, QWidget* anchor, Access access)
        : name_(std::move(name)), anchor_(anchor), access_(std::move(access))
    {
    }

    const T& value() const { return value_; }
    void set(T value) { value_ = std::move(value); }

    const QWidget* anchor() const override { return anchor_; }
    QString save_name() const override { return name_; }
    void load(const ToolSettingsManager& store) override { value_ = access_.load(store); }
    void snapshot(QVariantMap& values) const override { values.insert(name_, access_.compared(value_)); }
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override
    {
        if (changed.contains(name_))
            access_.write(store, value_);
        return {};
    }
    void reset(const ToolSettingsManager&) override { value_ = access_.defaults(); }

  private:
    QString name_;
    QPointer<QWidget> anchor_;
    Access access_;
    T value_;
};

using FileNameRulesCopy = WorkingCopy<QStringList>;
using ColorFormatsCopy = WorkingCopy<QList<ColorFormat>>;

std::unique_ptr<FileNameRulesCopy> make_file_name_rules_copy(QWidget* anchor);
std::unique_ptr<ColorFormatsCopy> make_color_formats_copy(QWidget* anchor);

} // namespace velqa
