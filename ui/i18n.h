#pragma once
// The interface language: TS files read by XmlTranslator ("app_" + code + ".xml" in the
// "translations" folder beside the program, else the embedded ":/translations"), the run-time
// switch with its language_changed signal, and velqa::tr, through which every interface text goes.
// GUI thread only.

#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <QTranslator>

namespace velqa {

class KitSettings;

class XmlTranslator : public QTranslator {
    Q_OBJECT
  public:
    using QTranslator::QTranslator;

    bool load_xml(const QString& path);
    QString translate(const char* context, const char* source_text, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

  private:
    QHash<QString, QHash<QString, QStringList>> messages_;
    bool loaded_ = false;
    bool uses_plural_forms_ = true;
};

class I18nSignals : public QObject {
    Q_OBJECT
  signals:
    void language_changed(const QString& code);
};

struct I18nState {
    XmlTranslator* translator = nullptr;
    I18nSignals* signals_object = nullptr;
};

I18nState& i18n_state();
const QMap<QString, QString>& supported_languages();

QString tr(const char* source_text, const char* context);
QString tr(const QString& source_text, const char* context);
// A text about a count in the form the language gives that count ("%n item(s)": "1 item",
// "2 items"), with %n replaced by it.
QString tr_n(const char* source_text, const char* context, int count);

// Loads the language's file first and replaces the installed translator only when that worked,
// so a broken file leaves the interface as it was.
bool set_language(const QString& code);
// Starts reading the language's file on a thread of its own, so that a set_language(code) soon
// after finds it read while the start did other work; a later file or none changes nothing.
void prefetch_language(const QString& code);
QString system_language_code();
QString current_language_name();

// The start-up step: the stored language, or on the first start the system's (stored then).
void start_interface_language(KitSettings* settings);

} // namespace velqa
