#pragma once
// The unsaved choice of a reading voice per language ("en=<voice id>" entries, as stored in
// "speech/voices") and the voice combos of the translation page that show it: a part of that page
// while its speech group lives. It loads, snapshots, saves and resets the choice; entries of
// languages without a combo stay as they are. GUI thread only.

#include "settings_dialog/settings_page.h"

#include <QPointer>
#include <QStringList>

#include <utility>
#include <vector>

class QComboBox;

namespace velqa {

class VoiceChoice : public SettingsPage {
  public:
    explicit VoiceChoice(QWidget* group);

    // The combo of a language; it shows the choice from the next show on.
    void add_combo(const QString& language_code, QComboBox* combo);
    QComboBox* combo(const QString& language_code) const;
    // The selection becomes the list; each live combo shows its language's voice (or "Auto")
    // without emitting a change.
    void show(const QStringList& list);
    // The language's voice becomes the one its combo shows now.
    void take_from_combo(const QString& language_code);
    const QStringList& selection() const { return selection_; }
    // A sorted copy of the selection.
    QStringList sorted() const;

    const QWidget* anchor() const override;
    QString save_name() const override;
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    // Every language with a combo loses its choice, so each combo shows its first item; the
    // choices of other languages stay.
    void reset(const ToolSettingsManager& store) override;

  private:
    QPointer<QWidget> group_;
    QStringList selection_;
    std::vector<std::pair<QString, QPointer<QComboBox>>> combos_;
};

void remove_voice_choice(QStringList& selection, const QString& language_code);
// The language's voice id in the selection (the last entry wins); empty when there is none.
QString voice_choice(const QStringList& selection, const QString& language_code);

} // namespace velqa
