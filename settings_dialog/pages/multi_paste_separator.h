#pragma once
// The "Separator" card of the clipboard page: what joins several clipboard items pasted together,
// picked from six ready-made separators or typed under "Custom", where a backslash, a line feed
// and a tab are written as "\\", "\n" and "\t". The card's part keeps its two controls, and the
// dialog's load, snapshot, save and page reset reach them through it. GUI thread only.

#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;

namespace velqa {

class SettingCardGroup;
class PageContext;

inline constexpr const char* kSeparatorComboName = "clipboard_separator_combo";
inline constexpr const char* kSeparatorEditName = "clipboard_separator_edit";

// The separator as the preset combo and the custom edit show it together.
class SeparatorChoice : public SettingsPage {
  public:
    SeparatorChoice(QComboBox* combo, QLineEdit* edit);

    // A preset's item when one holds separator exactly, otherwise "Custom" with the escaped text
    // in the visible edit.
    void show(const QString& separator);
    QString value() const;

    const QWidget* anchor() const override;
    QString save_name() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    void reset(const ToolSettingsManager& store) override;

  private:
    QPointer<QComboBox> combo_;
    QPointer<QLineEdit> edit_;
};

// Makes the card in group, showing the stored separator, and hands its part to the context.
void build_separator_card(PageContext* context, SettingCardGroup* group);

// The separator the card holds; the stored one while the card is not built.
QString separator_from_controls(const PageContext* context);

QString escape_separator(const QString& text);
// "\n", "\t" and "\\" become their characters (case-sensitive); every other character, a lone
// backslash at the end included, is copied as it is.
QString unescape_separator(const QString& text);

} // namespace velqa
