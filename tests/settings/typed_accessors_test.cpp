// The typed accessors that check, clamp, normalise or fall back, by area.
#include "accessors_fixture.h"

#include "settings/enumerated_settings.h"
#include "settings/translation_provider_map.h"

#include <cmath>
#include <limits>

namespace velqa::test {
namespace {

using TypedAccessorsTest = AccessorsTest;

// Runs each value through the read and the write normaliser, which must agree, since a value
// accepted by one and refused by the other would change between saving and loading.
TEST(EnumeratedSettings, NormalisersLowerCaseOnlyListedValuesAndNeverTrim)
{
    struct Case {
        QVariant stored;
        QVariant fallback;
        QString expected;
    };
    // Case is folded before the lookup, so "HDR" gives "hdr", but blanks are not removed, so "
    // hdr" is unlisted and gives the fallback. The fallback is returned as it is spelled, "MSS"
    // staying in capitals, and an invalid fallback gives empty text.
    const Case cases[] = {
        {QString("HDR"), QString("auto"), "hdr"}, {QString(" hdr"), QString("auto"), "auto"},
        {QString(""), QString("auto"), "auto"},   {QVariant(), QString("auto"), "auto"},
        {QString("gdi"), QVariant(), ""},         {QString("gdi"), QString("MSS"), "MSS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        EXPECT_EQ(normalize_option_value(c.stored, c.fallback, capture_engine_options), c.expected);
        EXPECT_EQ(normalize_option_for_write(c.stored.toString(), c.fallback, capture_engine_options), c.expected);
    }
}

TEST_F(TypedAccessorsTest, EnumeratedKeysReadAndWriteOnlyListedValues)
{
    plant("app/capture_engine", "HDR");
    EXPECT_EQ(manager.capture_engine(), "hdr");
    // Reading normalises only the result; the stored spelling is left as it was.
    EXPECT_EQ(stored("app/capture_engine"), QVariant(QString("HDR")));
    plant("app/ocr_engine", "tesseract");
    EXPECT_EQ(manager.ocr_engine(), manager.default_ocr_engine().toString());

    manager.set_png_compression("High");
    EXPECT_EQ(stored("app/png_compression"), QVariant(QString("high")));
    // An unlisted value is not ignored on writing: it replaces the stored one with the fallback,
    // here "image".
    manager.set_pdf_page_size("max");
    EXPECT_EQ(stored("app/pdf_page_size"), QVariant(QString("image")));
    manager.set_screenshot_translate_mode("COMPARE");
    EXPECT_EQ(manager.screenshot_translate_mode(), "compare");
    manager.set_ocr_result_position("nowhere");
    EXPECT_EQ(stored("app/ocr_result_position"), manager.default_ocr_result_position().toString());
}

TEST_F(TypedAccessorsTest, SmartSelectionPairFollowsItsSwitch)
{
    // The mode is spread over two keys, a switch and a mode. While the switch is off the reader
    // answers "off", whatever mode is stored.
    plant("app/smart_selection", false);
    plant("app/smart_selection_mode", "element");
    EXPECT_EQ(manager.smart_selection_mode(), "off");

    // Setting a real mode also turns the switch on, so the caller does not have to set both.
    manager.set_smart_selection_mode("Element");
    EXPECT_EQ(stored("app/smart_selection_mode"), QVariant(QString("element")));
    EXPECT_TRUE(manager.smart_selection());
    EXPECT_EQ(manager.smart_selection_mode(), "element");

    // Empty text and "off" in any case clear only the switch. The stored mode stays "element", so
    // the last choice is not lost.
    for (const QString& off : {QString(), QString("OFF")}) {
        manager.set_smart_selection_mode(off);
        EXPECT_FALSE(manager.smart_selection());
        EXPECT_EQ(stored("app/smart_selection_mode"), QVariant(QString("element")));
    }
    // An unknown mode is not taken as off: it turns the switch on and stores "window".
    manager.set_smart_selection_mode("bogus");
    EXPECT_TRUE(manager.smart_selection());
    EXPECT_EQ(stored("app/smart_selection_mode"), QVariant(QString("window")));

    // The switch is still on from the step above, so a stored "off" would contradict it; the
    // reader answers "window" instead.
    plant("app/smart_selection_mode", "off");
    EXPECT_EQ(manager.smart_selection_mode(), "window");
}

TEST_F(TypedAccessorsTest, ShiftLineAngleKeepsOnlyListedAngles)
{
    // 30 and 0 are kept as listed angles; the others read as 45. 0 has to be told apart from text
    // that is no number, which must not turn into 0. The last value is 2^32 + 45.
    const std::pair<QVariant, int> reads[] = {
        {QString("30"), 30}, {0, 0},    {QString("20"), 45},   {QString("abc"), 45},
        {QString(""), 45},   {-45, 45}, {QString("45.0"), 45}, {QString("4294967341"), 45}, // low 32 bits are 45
    };
    for (const auto& [value, expected] : reads) {
        SCOPED_TRACE(value.toString().toStdString());
        plant("app/shift_line_angle", value);
        EXPECT_EQ(manager.shift_line_angle(), expected);
    }
    manager.set_shift_line_angle(0);
    EXPECT_EQ(stored("app/shift_line_angle").toInt(), 0);
    // The setter also replaces an unlisted angle, so 20 is stored as 45.
    manager.set_shift_line_angle(20);
    EXPECT_EQ(stored("app/shift_line_angle").toInt(), 45);
}

TEST_F(TypedAccessorsTest, SaveFolderFormatQualityAndWatermark)
{
    // A folder counts as absolute by the form of its text: a drive with a separator, a network
    // share or a leading slash. The folders need not exist, and a digit passes as a drive letter.
    for (const QString& folder :
         {QString("D:\\shots"), QString("\\\\server\\share"), QString("/home/u/p"), QString("1:/x")}) {
        manager.set_screenshot_save_path(folder);
        EXPECT_EQ(manager.screenshot_save_path(), folder);
    }
    // A refused folder leaves the stored one alone, so "1:/x", the last one accepted above,
    // remains. "D:" is refused because no separator follows the colon.
    for (const QString& refused : {QString("shots"), QString("D:"), QString()}) {
        manager.set_screenshot_save_path(refused);
        EXPECT_EQ(stored("app/screenshot_save_path"), QVariant(QString("1:/x")));
    }
    // A bad folder already in the store is repaired on reading: the getter returns the default and
    // also writes it back, so this read changes the store.
    plant("app/screenshot_save_path", "shots");
    const QString fallback = manager.defaults().value("screenshot_save_path").toString();
    EXPECT_EQ(manager.screenshot_save_path(), fallback);
    EXPECT_EQ(stored("app/screenshot_save_path"), QVariant(fallback));
    // The override wins over the stored folder and skips the absolute-path check.
    manager.set_save_path_override("relative");
    EXPECT_EQ(manager.screenshot_save_path(), "relative");

    // Only known formats: the format becomes a file name's extension.
    manager.set_screenshot_format("jpg");
    EXPECT_EQ(stored("app/screenshot_format"), QVariant(QString("JPG")));
    // Refused without touching the stored "JPG", whereas the same text already in the store reads
    // as "PNG" below.
    manager.set_screenshot_format("png/../../x");
    EXPECT_EQ(stored("app/screenshot_format"), QVariant(QString("JPG")));
    plant("app/screenshot_format", "png/../../x");
    EXPECT_EQ(manager.screenshot_format(), "PNG");

    // Both setters clamp to 1..100, so 0 and -5 give 1 and 250 gives 100.
    const std::pair<int, int> clamps[] = {{0, 1}, {-5, 1}, {250, 100}, {85, 85}};
    for (const auto& [given, expected] : clamps) {
        manager.set_screenshot_quality(given);
        manager.set_save_dialog_quality(given);
        EXPECT_EQ(stored("app/screenshot_quality").toInt(), expected);
        EXPECT_EQ(manager.save_dialog_quality(), expected);
    }
    // Without a value of its own, the dialog's quality follows the screenshot quality.
    store.remove("app/save_dialog_quality");
    plant("app/screenshot_quality", 70);
    EXPECT_EQ(manager.save_dialog_quality(), 70);
    // Its own quality is clamped to 1..100, one that is no number counting as 0.
    const std::pair<QVariant, int> own[] = {{QString("abc"), 1}, {0, 1}, {QString("4294967297"), 100}, {55, 55}};
    // 4294967297 is 2^32 + 1: it must be clamped as a large number to 100, since cutting it to 32
    // bits first would give 1.
    for (const auto& [value, expected] : own) {
        plant("app/save_dialog_quality", value);
        EXPECT_EQ(manager.save_dialog_quality(), expected);
    }

    manager.set_screenshot_watermark_text("  mark  ");
    EXPECT_EQ(stored("app/screenshot_watermark_text"), QVariant(QString("mark")));
    // Only empty text brings the default format back; a format of two blanks is kept, as it is not
    // trimmed.
    plant("app/screenshot_watermark_time_format", "");
    EXPECT_EQ(manager.screenshot_watermark_time_format(), "yyyy-MM-dd HH:mm:ss");
    plant("app/screenshot_watermark_time_format", "  ");
    EXPECT_EQ(manager.screenshot_watermark_time_format(), "  ");
}

TEST_F(TypedAccessorsTest, ClipboardChecksAndBuiltInLists)
{
    // Clamped to 1..5; no number counts as 0, so 1.
    const std::pair<QVariant, int> lines[] = {{0, 1}, {-3, 1}, {QString("x"), 1}, {9, 5}, {3, 3}, {5, 5}};
    for (const auto& [value, expected] : lines) {
        plant("clipboard/display_lines", value);
        EXPECT_EQ(manager.clipboard_display_lines(), expected);
    }
    // The setter clamps as well, so 7 is stored as 5.
    manager.set_clipboard_display_lines(7);
    EXPECT_EQ(stored("clipboard/display_lines").toInt(), 5);

    for (const QString& off_list : {QString("bottom"), QString("Top"), QString()}) {
        plant("clipboard/group_bar_position", off_list);
        EXPECT_EQ(manager.clipboard_group_bar_position(), "right");
    }
    // "Left" is not accepted in this spelling and is stored as empty text, which the loop above
    // shows to read as "right".
    manager.set_clipboard_group_bar_position("Left");
    EXPECT_EQ(stored("clipboard/group_bar_position"), QVariant(QString()));
    // An unknown size writes nothing, so the key stays absent instead of receiving a fallback.
    manager.set_clipboard_image_size("huge");
    EXPECT_FALSE(store.contains("clipboard/image_size"));
    // Case is not folded for this key: the capitals read as the default, while the lower-case
    // spelling below is accepted.
    plant("clipboard/multi_paste_order", "NEWEST_FIRST");
    EXPECT_EQ(manager.clipboard_multi_paste_order(),
              manager.defaults().value("clipboard_multi_paste_order").toString());
    manager.set_clipboard_multi_paste_order("newest_first");
    EXPECT_EQ(manager.clipboard_multi_paste_order(), "newest_first");
    manager.set_clipboard_history_limit(-5);
    EXPECT_EQ(stored("clipboard/history_limit").toInt(), 0);

    // The option list is built in; a list planted in the store does not replace its six entries.
    plant("app/clipboard_window_opacity_options", QVariantList{1});
    EXPECT_EQ(manager.clipboard_window_opacity_options().toList().size(), 6);
    // The name must match exactly: "digits" gives nine characters without a zero, while "Digits"
    // gets the 35-character alphabet.
    EXPECT_EQ(clipboard_pick_key_alphabet("digits"), "123456789");
    EXPECT_EQ(clipboard_pick_key_alphabet("Digits").size(), 35);
}

TEST_F(TypedAccessorsTest, PinOpacityClampAndLastCentre)
{
    // Opacity is held to 0.1..1.0, and the infinities land on the nearer end. NaN needs a case of
    // its own, because its comparisons are false and a plain clamp would let it through; it
    // becomes 1.0.
    const std::pair<double, double> opacities[] = {{0.05, 0.1},
                                                   {1.7, 1.0},
                                                   {0.1, 0.1},
                                                   {std::nan(""), 1.0},
                                                   {-std::numeric_limits<double>::infinity(), 0.1},
                                                   {std::numeric_limits<double>::infinity(), 1.0}};
    for (const auto& [given, expected] : opacities) {
        manager.set_pin_default_opacity(given);
        EXPECT_DOUBLE_EQ(manager.pin_default_opacity(), expected);
    }
    // A centre needs exactly two whole numbers, with blanks allowed around each. 9999999999 is
    // beyond a 32-bit int, so the whole point is refused rather than wrapped or half used.
    const std::pair<QString, std::optional<QPoint>> centres[] = {
        {"10,-20", QPoint(10, -20)}, {" 3 , 4 ", QPoint(3, 4)},
        {"1,2,3", std::nullopt},     {"5", std::nullopt},
        {"", std::nullopt},          {"a,1", std::nullopt},
        {"1,", std::nullopt},        {"1,9999999999", std::nullopt}};
    for (const auto& [text, expected] : centres) {
        SCOPED_TRACE(text.toStdString());
        plant("app/ocr_result_last_center", text);
        EXPECT_EQ(manager.ocr_result_last_center(), expected);
    }
}

TEST_F(TypedAccessorsTest, TranslationProvidersQuotasAndUsage)
{
    manager.set_translation_provider("");
    EXPECT_EQ(manager.translation_provider(), "deepl");
    manager.set_translation_provider("  DeepSeek ");
    EXPECT_EQ(manager.translation_provider(), "deepseek");
    // The default region replaces only text that is empty before trimming. Three blanks are not
    // empty at that point, so they are trimmed and stay as an empty region.
    manager.set_amazon_translate_region("");
    EXPECT_EQ(manager.amazon_translate_region(), "us-west-2");
    manager.set_amazon_translate_region("   ");
    EXPECT_EQ(manager.amazon_translate_region(), "");
    manager.set_custom_llm_2_model("\t gpt mini \n");
    EXPECT_EQ(manager.custom_llm_2_model(), "gpt mini");
    // Trimming covers the ideographic space U+3000 too. The timeout remains text here, and its
    // sign is not checked.
    manager.set_custom_llm_timeout("\u3000-5\u3000");
    EXPECT_EQ(manager.custom_llm_timeout(), "-5");

    // Full-width digits count as digits, and a negative limit is kept. A thousands separator or a
    // number too large for 64 bits gives 0, while the largest qint64 is still read exactly.
    const std::pair<QString, qint64> limits[] = {{"１２３", 123},
                                                 {" -7 ", -7},
                                                 {"1,000", 0},
                                                 {"abc", 0},
                                                 {"99999999999999999999", 0},
                                                 {"9223372036854775807", 9223372036854775807}};
    for (const auto& [text, expected] : limits) {
        SCOPED_TRACE(text.toStdString());
        manager.set_volcengine_translate_quota_limit(text);
        // The limit is set by a setter for one provider and read by name; the name is trimmed and
        // lower-cased, so " Volcengine" finds it.
        EXPECT_EQ(manager.translation_quota_limit(" Volcengine"), expected);
    }
    EXPECT_EQ(manager.translation_quota_limit("deepl"), 0);
    EXPECT_TRUE(manager.translation_quota_enabled("google"));

    // A provider's configuration holds exactly the fields the key table stores for it.
    const auto fields_in_table = [](const QString& provider) {
        // The closing slash keeps providers with a common beginning apart: without it,
        // "custom_llm" would also match the rows of "custom_llm_3".
        const QString folder = "translation/providers/" + provider + "/";
        QStringList fields;
        for (const SettingsKeyInfo& row : ToolSettingsManager::key_table())
            if (row.storage_path.startsWith(folder))
                fields << row.storage_path.mid(folder.size());
        // The table has its own order, while the keys of a QVariantMap come sorted.
        fields.sort();
        return fields;
    };
    const QVariantMap custom = manager.translation_provider_config("CUSTOM_LLM_3");
    EXPECT_EQ(custom.keys(), fields_in_table("custom_llm_3"));
    EXPECT_EQ(custom.value("json_mode"), QVariant(true));
    EXPECT_EQ(manager.translation_provider_config("deepseek").keys(), fields_in_table("deepseek"));
    EXPECT_TRUE(manager.translation_provider_config("unknown").isEmpty());
    EXPECT_EQ(translation_provider_key_prefix("amazon"), "amazon_translate");
    // Unlike the configuration lookup above, this one does not fold case, so callers must pass the
    // lower-case name.
    EXPECT_EQ(translation_provider_key_prefix("Amazon"), "");

    // Counts of zero or less are dropped before anything is written, so they do not even create
    // the month's key.
    manager.add_translation_usage("deepl", 0);
    manager.add_translation_usage("deepl", -3);
    EXPECT_FALSE(store.contains("translation/usage/" + usage_month_key() + "/deepl"));
    manager.add_translation_usage("deepl", 40);
    manager.add_translation_usage("deepl", 2);
    // Usage is counted under the name exactly as given: "deepl" adds up to 40 + 2 = 42, and
    // "DeepL" has a counter of its own with 1.
    manager.add_translation_usage("DeepL", 1);
    EXPECT_EQ(manager.translation_usage("deepl"), 42);
    EXPECT_EQ(manager.translation_usage("DeepL"), 1);
    // The month is padded to two digits, so keys of different months have the same length.
    EXPECT_EQ(usage_month_key(QDate(2026, 3, 9)), "202603");
}

TEST_F(TypedAccessorsTest, TargetLanguageFallsBackToTheInterfaceLanguage)
{
    // No target is stored yet, so it is derived from the system language: a script variant is told
    // apart, "zh_TW" giving "ZH-HANT", and "ko" ends at "EN".
    const std::pair<QString, QString> systems[] = {{"ja", "JA"}, {"zh_TW", "ZH-HANT"}, {"ko", "EN"}, {"zh", "ZH"}};
    for (const auto& [system, expected] : systems) {
        // The lambda holds its own copy of the language, because the manager keeps the source
        // beyond this statement.
        manager.set_system_language_source([system = system] { return system; });
        EXPECT_EQ(manager.translation_target_lang(), expected);
    }
    // A stored target wins over the system language and is returned as stored, without being
    // changed to capitals.
    plant(ToolSettingsManager::storage_path("translation_target_lang"), "de");
    EXPECT_EQ(manager.translation_target_lang(), "de");
    plant(ToolSettingsManager::storage_path("translation_split_sentences"), false);
    // The option is passed on as text, so false becomes "0" and not a bool.
    EXPECT_EQ(manager.translation_options().value("split_sentences"), QVariant(QString("0")));
}

TEST_F(TypedAccessorsTest, ToolUpdateMergesSavesAndSignalsTheWholeRecord)
{
    QVariantMap signalled;
    // The connection has no context object and writes into a local by reference, so signalled must
    // stay alive for as long as the manager may emit.
    QObject::connect(&manager, &ToolSettingsManager::settings_changed,
                     [&](const QString&, const QVariantMap& values) { signalled = values; });
    // A copy taken before the update; the check below makes sure that a record handed out earlier
    // does not change under its holder.
    const auto before = manager.tool_settings();
    // An update takes a property the record did not have, saves it, and signals the merged record
    // rather than the one changed value.
    manager.update_tool_settings("pen", {{"extra_key", 5}});
    EXPECT_EQ(stored("tools/pen/extra_key").toInt(), 5);
    EXPECT_EQ(signalled, manager.tool_settings().value("pen").values);
    EXPECT_FALSE(before.value("pen").values.contains("extra_key"));
    EXPECT_EQ(manager.tool_value("nope", "x", QVariant()), QVariant());
    // An unknown tool gives a null pointer, which callers have to check before use.
    EXPECT_EQ(manager.find_tool_settings("nope"), nullptr);
}

} // namespace
} // namespace velqa::test
