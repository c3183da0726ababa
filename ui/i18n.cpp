/*
 * Loads a language's texts from a TS file and switches the running interface to them. set_language
 * finds the file, fills a fresh XmlTranslator through load_xml, swaps it for the one in
 * i18n_state, installs it and then emits language_changed. After that, tr and tr_n reach
 * XmlTranslator::translate by way of QCoreApplication::translate. prefetch_language may parse the
 * file earlier on another thread; the result waits in a single slot guarded by a mutex, and
 * read_translation_file takes it when the path matches. start_interface_language picks the code
 * for the start.
 */
#include "ui/i18n.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "ui/kit_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

#include <future>
#include <memory>
#include <mutex>
#include <system_error>

namespace velqa {
namespace {

const char kTag[] = "I18n";
// The default asked of the settings, which tells "nothing stored" apart from a stored code.
const QString kNotSet = QStringLiteral("__NOT_SET__");

QString translation_file(const QString& code)
{
    const QString name = QStringLiteral("app_%1.xml").arg(code);
    // The folder on disk comes first, so a file there takes precedence over the embedded one of
    // the same name.
    const QStringList folders = {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
                                 QStringLiteral(":/translations")};
    for (const QString& folder : folders) {
        const QString path = folder + QLatin1Char('/') + name;
        if (QFile::exists(path))
            return path;
    }
    return {};
}

} // namespace

namespace {

// What reading a translation file found; read on any thread, taken in by load_xml.
struct ParsedTranslation {
    // True with a non-empty error means that parsing broke off; messages then holds what was read
    // up to that point.
    bool opened = false;
    QString error; // the open or the parse error, empty when none
    QHash<QString, QHash<QString, QStringList>> messages;
    bool uses_plural_forms = true;
};

ParsedTranslation parse_translation_file(const QString& path)
{
    ParsedTranslation parsed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        parsed.error = file.errorString();
        return parsed;
    }
    parsed.opened = true;
    QHash<QString, QHash<QString, QStringList>>& messages = parsed.messages;

    QXmlStreamReader reader(&file);
    QString context;
    QString source;
    QStringList forms;
    bool has_source = false;
    bool has_translation = false;
    bool unfinished = false;
    bool in_translation = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const auto name = reader.name();
            if (name == QLatin1String("TS")) {
                const QString language = reader.attributes().value(QLatin1String("language")).toString();
                // Matched by prefix, so "zh_TW" counts as "zh". These languages use one form for
                // every count; a file without a language attribute keeps the plural forms.
                parsed.uses_plural_forms =
                    !(language.startsWith(QLatin1String("zh")) || language.startsWith(QLatin1String("ja")) ||
                      language.startsWith(QLatin1String("ko")));
            } else if (name == QLatin1String("context")) {
                context.clear();
            } else if (name == QLatin1String("name")) {
                context = reader.readElementText();
                // Creates the context even if no message follows, so a file with nothing but
                // context names is not empty to isEmpty.
                messages[context];
            } else if (name == QLatin1String("message")) {
                source.clear();
                forms.clear();
                has_source = has_translation = unfinished = false;
            } else if (name == QLatin1String("source")) {
                source = reader.readElementText();
                has_source = true;
            } else if (name == QLatin1String("translation")) {
                unfinished = reader.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                has_translation = in_translation = true;
            } else if (name == QLatin1String("numerusform") && in_translation) {
                // readElementText consumes the element up to its end tag, so its text does not
                // come round again as Characters and get appended twice.
                forms.append(reader.readElementText());
            }
        } else if (token == QXmlStreamReader::Characters && in_translation && !reader.isWhitespace()) {
            if (forms.isEmpty())
                forms.append(QString());
            forms.last() += reader.text();
        } else if (token == QXmlStreamReader::EndElement) {
            // A message is stored at its end tag, once both source and translation were seen; a
            // repeated source in one context replaces the earlier entry. An unfinished or empty
            // translation is stored as the source text, so translate finds it and does not search
            // the other contexts.
            if (reader.name() == QLatin1String("translation"))
                in_translation = false;
            else if (reader.name() == QLatin1String("message") && has_source && has_translation)
                messages[context][source] = (forms.isEmpty() || unfinished) ? QStringList{source} : forms;
        }
    }
    if (reader.hasError())
        parsed.error = reader.errorString();
    return parsed;
}

// The one file read ahead, for the set_language that follows.
struct Prefetch {
    // Guards path and parsed, which belong together: parsed is the read of the file at path.
    std::mutex mutex;
    QString path;
    std::future<ParsedTranslation> parsed;
};

Prefetch& prefetch()
{
    static Prefetch* slot = new Prefetch; // never destroyed: a read still running may outlive main
    return *slot;
}

// The file's contents: the read ahead when it was of this file, otherwise read now.
ParsedTranslation read_translation_file(const QString& path)
{
    std::future<ParsedTranslation> ahead;
    {
        Prefetch& slot = prefetch();
        const std::lock_guard lock(slot.mutex);
        // The result is moved out under the lock but waited for after it is released. A read of
        // some other file stays in the slot with its path cleared, so it is not handed out later.
        if (slot.path == path && slot.parsed.valid())
            ahead = std::move(slot.parsed);
        slot.path.clear();
    }
    return ahead.valid() ? ahead.get() : parse_translation_file(path);
}

} // namespace

void prefetch_language(const QString& code)
{
    // The application object is needed because translation_file asks for the program's folder. It
    // must yield the same path here as in set_language, since the slot is matched by path.
    if (!supported_languages().contains(code) || QCoreApplication::instance() == nullptr)
        return;
    const QString path = translation_file(code);
    if (path.isEmpty())
        return;
    Prefetch& slot = prefetch();
    const std::lock_guard lock(slot.mutex);
    if (slot.parsed.valid() && slot.path == path)
        return;
    try {
        // An earlier read nobody took is waited for as it is replaced.
        slot.parsed = std::async(std::launch::async, parse_translation_file, path);
        // Set after the thread has started: if std::async throws, the slot keeps its earlier path
        // and result, which still match.
        slot.path = path;
    } catch (const std::system_error&) {
        // No thread: set_language reads the file itself.
    }
}

bool XmlTranslator::load_xml(const QString& path)
{
    ParsedTranslation parsed = read_translation_file(path);
    if (!parsed.opened) {
        log_error({"加载 XML 翻译文件失败: {e}", {{"e", parsed.error}}}, kTag);
        return false;
    }
    // From here on a parse error still returns false but leaves the messages read so far in this
    // object; set_language throws such an object away. A file that does not open changes nothing.
    messages_ = std::move(parsed.messages);
    loaded_ = true;
    uses_plural_forms_ = parsed.uses_plural_forms;
    if (!parsed.error.isEmpty()) {
        log_error({"加载 XML 翻译文件失败: {e}", {{"e", parsed.error}}}, kTag);
        return false;
    }
    return true;
}

QString XmlTranslator::translate(const char* context, const char* source_text, const char*, int n) const
{
    const QString source = QString::fromUtf8(source_text);
    const QStringList* forms = nullptr;
    const auto in_context = messages_.constFind(QString::fromUtf8(context));
    if (in_context != messages_.constEnd()) {
        const auto found = in_context->constFind(source);
        if (found != in_context->constEnd())
            forms = &*found;
    }
    // Falls back to the same source text in whichever context has it. With several, the hash order
    // decides, so the choice among them is not fixed.
    if (!forms) {
        for (const auto& table : messages_) {
            const auto found = table.constFind(source);
            if (found != table.constEnd()) {
                forms = &*found;
                break;
            }
        }
    }
    // A null string tells Qt that this translator has no text, and it goes on to the source text.
    if (!forms || forms->isEmpty())
        return {};
    // The default n of -1 and a count of 1 take the first form; 0, 2 and above take the second.
    // With "%n item" and "%n items", 0 gives "0 items". Further forms are not used.
    if (uses_plural_forms_ && n >= 0 && n != 1 && forms->size() >= 2)
        return forms->at(1);
    return forms->first();
}

bool XmlTranslator::isEmpty() const
{
    return !loaded_ || messages_.isEmpty();
}

I18nState& i18n_state()
{
    // Created on first use and never destroyed. set_language replaces the translator, while
    // signals_object stays the same, so connections to it outlast a switch.
    static I18nState* state = [] {
        auto* s = new I18nState;
        s->translator = new XmlTranslator;
        s->signals_object = new I18nSignals;
        return s;
    }();
    return *state;
}

const QMap<QString, QString>& supported_languages()
{
    static const QMap<QString, QString> languages = {
        {QStringLiteral("en"), QStringLiteral("English")},     {QStringLiteral("ja"), QStringLiteral("日本語")},
        {QStringLiteral("ko"), QStringLiteral("한국어")},      {QStringLiteral("zh"), QStringLiteral("简体中文")},
        {QStringLiteral("zh_TW"), QStringLiteral("繁體中文")},
    };
    return languages;
}

QString tr(const char* source_text, const char* context)
{
    const QString text = QCoreApplication::translate(context, source_text);
    return text.isEmpty() ? QString::fromUtf8(source_text) : text;
}

QString tr_n(const char* source_text, const char* context, int count)
{
    return QCoreApplication::translate(context, source_text, nullptr, count);
}

QString tr(const QString& source_text, const char* context)
{
    // Held in a variable so that the bytes live until the lookup is done.
    const QByteArray utf8 = source_text.toUtf8();
    return tr(utf8.constData(), context);
}

bool set_language(const QString& code)
{
    if (!supported_languages().contains(code)) {
        log_warning({"不支持的语言: {lang_code}", {{"lang_code", code}}}, kTag);
        return false;
    }
    auto* app = QCoreApplication::instance();
    if (!app) {
        log_warning("QApplication 实例不存在", kTag);
        return false;
    }
    I18nState& state = i18n_state();
    const QString path = translation_file(code);
    // With no file for a supported code this stays empty and is not installed: the interface shows
    // its source texts, and the switch still counts as done.
    auto next = std::make_unique<XmlTranslator>();
    if (!path.isEmpty() && !next->load_xml(path)) {
        log_error({"加载翻译文件失败: {xml_file}", {{"xml_file", path}}}, kTag);
        return false;
    }
    // Taken out of the application before it is deleted, so no lookup can reach a deleted
    // translator.
    QCoreApplication::removeTranslator(state.translator);
    delete state.translator;
    state.translator = next.release();
    if (!path.isEmpty())
        QCoreApplication::installTranslator(state.translator);
    // Comes before the signal, so a slot that asks for the current language gets the new one.
    set_current_language_code(code);
    if (path.isEmpty())
        log_info({"翻译文件不存在: {xml_file}，使用默认文本", {{"xml_file", QStringLiteral("app_%1.xml").arg(code)}}},
                 kTag);
    else
        log_info({"已加载语言 (XML): {lang_name} ({lang_code})",
                  {{"lang_name", supported_languages().value(code)}, {"lang_code", code}}},
                 kTag);
    emit state.signals_object->language_changed(code);
    return true;
}

QString system_language_code()
{
    const QLocale locale = QLocale::system();
    switch (locale.language()) {
    case QLocale::Chinese: {
        const auto territory = locale.territory();
        // Either sign is enough: Chinese in Hong Kong gives "zh_TW" whatever the script, and so
        // does Traditional script in another territory.
        if (locale.script() == QLocale::TraditionalHanScript || territory == QLocale::Taiwan ||
            territory == QLocale::HongKong || territory == QLocale::Macao)
            return QStringLiteral("zh_TW");
        return QStringLiteral("zh");
    }
    case QLocale::Japanese:
        return QStringLiteral("ja");
    case QLocale::Korean:
        return QStringLiteral("ko");
    default:
        return QStringLiteral("en");
    }
}

QString current_language_name()
{
    const QString code = current_language_code();
    // A code without an entry in the table is returned as its own name.
    return supported_languages().value(code, code);
}

void start_interface_language(KitSettings* settings)
{
    QString code = settings ? settings->value(kLanguagePath, kNotSet).toString() : kNotSet;
    if (code == kNotSet) {
        // Without settings the language is detected at each start and not stored. With them it is
        // stored before loading, so later starts use it without detecting again.
        code = system_language_code();
        if (settings)
            settings->set_value(kLanguagePath, code);
        log_info({"首次启动，检测到系统语言: {saved_lang}", {{"saved_lang", code}}}, kTag);
    }
    set_language(code);
    log_info({"语言设置: {lang_name}", {{"lang_name", current_language_name()}}}, kTag);
}

} // namespace velqa
