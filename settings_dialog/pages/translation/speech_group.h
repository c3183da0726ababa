#pragma once
// The "Read Aloud" group of the translation page: one card per language with an installed voice
// (a voice combo and a spoken preview), the speech rate and the volume. The voices are listed off
// the GUI thread; the group is built empty first and rebuilt when the listed voices change, the
// choice, rate and volume surviving. GUI thread only.

#include "translation_ui/speech_service.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QPushButton;
class QWidget;

namespace velqa {

class SettingCard;
class PageContext;

QWidget* build_speech_group(PageContext* context, QWidget* parent, std::vector<VoiceInfo> voices);
// Null when nothing changed or there is no group to replace.
QWidget* rebuild_speech_group(PageContext* context, std::vector<VoiceInfo> voices);
// Registers the voices refresh with the dialog.
void add_speech_refresh(PageContext* context);

// The name before " - ", without a leading vendor "Microsoft ".
QString voice_display_name(const VoiceInfo& voice);
QStringList voice_list_signature(const std::vector<VoiceInfo>& voices);
int voice_language_order(const QString& language_code);
QString preview_sentence(const QLocale& locale);
SpeechStyle speech_style_from_controls(const PageContext* context);
QPushButton* make_voice_preview_button(PageContext* context, SettingCard* card, QComboBox* combo,
                                       const QLocale& locale);

} // namespace velqa
