// Read-aloud over the fake speech engine: voice choice, the play/stop toggle, polling to the
// end, stalls and failures; and the Windows voice-language attribute parsing.
#include "platform/fake/fake_integration.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"
#include "tests/translation_ui/test_settings.h"
#include "translation_ui/speech_service.h"
#include "translation_ui/voice_language.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using platform::FakeIntegration;

// Drives a SpeechService over a fake engine, with a clock the tests move by hand. speak and
// preview choose a voice from the installed list and the fake records what was spoken; the service
// then polls the fake's status from the event loop until the speech ends. Tests steer the engine
// by writing to its shared state, and they read the outcome from that state, the state_changed
// signal and the log. Preferences and style come from the settings store, which each Speech test
// starts empty. The last two tests need no engine and check language detection and the parsing of
// voice languages.
ToolSettingsManager* settings()
{
    return test::translation_settings();
}

// The id is always "voices/" plus the name, the form in which preferences, previews and broken
// voices refer to it below.
VoiceInfo voice(const char* name, const char* locale)
{
    return {name, QLocale(locale), QStringLiteral("voices/") + name};
}

class Speech : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings()->store()->clear();
        // The lambda reads the member on each call, so adding to now moves the service's time
        // without any waiting.
        SpeechService::set_clock([this] { return now; });
        // The order matters: a later test erases the entry at index 1 to make Huihui vanish.
        engine().state->installed = {voice("Anna", "en_US"), voice("Huihui", "zh_CN"), voice("Hanhan", "zh_TW"),
                                     voice("Irina", "ru_RU")};
    }
    // The clock lambda holds a pointer to this fixture, so it must not stay installed after the
    // test.
    void TearDown() override { SpeechService::set_clock({}); }

    platform::FakeSpeech& engine() { return *fake.speech_service; }
    platform::FakeSpeechState& state() { return *engine().state; }
    // Lists the names in the order in which speaking started, so it shows replaced and repeated
    // voices too.
    QStringList spoken_voices() const
    {
        QStringList names;
        for (const auto& s : fake.speech_service->state->spoken)
            names << s.voice.name;
        return names;
    }

    // Declared before the service, so the fake platform is there when the service is constructed
    // and still there when it is destroyed.
    FakeIntegration fake;
    double now = 1000.0;
    SpeechService service;
};

TEST_F(Speech, OneButtonTogglesAndAnotherRequestTakesOver)
{
    QSignalSpy changed(&service, &SpeechService::state_changed);
    const quint64 a = SpeechService::next_request_id();
    const quint64 b = SpeechService::next_request_id();
    EXPECT_NE(a, b);

    // Text that is blank after trimming is refused before anything starts: no signal and nothing
    // handed to the engine.
    EXPECT_FALSE(service.speak(a, "  \n\t ", "EN"));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(state().spoken.empty());

    EXPECT_TRUE(service.speak(a, "  Hello world  ", "EN"));
    ASSERT_EQ(state().spoken.size(), 1u);
    EXPECT_EQ(state().spoken[0].text, "Hello world");
    EXPECT_TRUE(service.is_active(a));
    EXPECT_EQ(changed.count(), 1);

    EXPECT_TRUE(service.speak(b, "Привет", "RU"));
    EXPECT_FALSE(service.is_active(a));
    EXPECT_TRUE(service.is_active(b));
    // Taking over from another id is reported once, not as a stop followed by a start.
    EXPECT_EQ(changed.count(), 2);

    // The speaking id stops, whatever the text now says.
    const int stops = state().stops;
    // The text is empty, yet the call still acts as a stop: the toggle on the speaking id is
    // decided before the text is looked at.
    service.speak(b, "", "RU");
    EXPECT_FALSE(service.is_active(b));
    EXPECT_EQ(state().stops, stops + 1);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(spoken_voices(), (QStringList{"Anna", "Irina"}));

    service.stop(a); // not speaking: nothing
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(Speech, VoiceChoiceFollowsLanguageTerritoryAndOnlyMatchingPreferences)
{
    struct Case {
        QStringList preferences;
        const char* language;
        const char* expected;
    };
    // A preference reads "language=voice id". With none, ZH takes Huihui (zh_CN) and ZH-HANT takes
    // Hanhan (zh_TW). The key must match whole, so "zhx" does not count for ZH, and an id that is
    // not installed, such as voices/gone, falls back to the normal choice.
    const Case cases[] = {
        {{}, "ZH", "Huihui"},
        {{}, "ZH-HANT", "Hanhan"},
        {{}, "EN", "Anna"},
        {{"zh=voices/Hanhan"}, "ZH", "Hanhan"},
        {{"zh=VOICES/HANHAN"}, "ZH", "Hanhan"}, // ids compare without case
        {{"zh=voices/Anna"}, "ZH", "Huihui"},   // an English voice for Chinese is ignored
        {{"zhx=voices/Hanhan", "zh=voices/gone"}, "ZH", "Huihui"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language + (" " + c.preferences.join(',')).toStdString());
        // Written while the service is already running: each speak has to see the preferences as
        // they are now.
        settings()->store()->setValue("speech/voices", c.preferences);
        const quint64 id = SpeechService::next_request_id();
        ASSERT_TRUE(service.speak(id, "text", c.language));
        EXPECT_EQ(state().spoken.back().voice.name, c.expected);
        // Ends this case's speech, so the next one starts from silence and not as a takeover.
        service.stop(id);
    }
    // No installed voice speaks Japanese, and an empty code names no language at all.
    EXPECT_FALSE(service.can_speak("JA"));
    EXPECT_FALSE(service.can_speak(""));
    EXPECT_TRUE(service.can_speak("RU"));
}

TEST_F(Speech, StyleComesFromTheSettingsAndPreviewTakesItsOwn)
{
    settings()->store()->setValue("speech/rate", 4);
    settings()->store()->setValue("speech/volume", 35);
    ASSERT_TRUE(service.speak(SpeechService::next_request_id(), "text", "EN"));
    EXPECT_EQ(state().spoken.back().style.rate, 4);
    EXPECT_EQ(state().spoken.back().style.volume, 35);

    const quint64 preview = SpeechService::next_request_id();
    // A voice named by its id is used as it stands, here a Russian one for English text. The pair
    // is rate and volume, and it takes the place of the 4 and 35 in the settings.
    ASSERT_TRUE(service.preview(preview, "text", "EN", "voices/Irina", {-3, 80}));
    EXPECT_EQ(state().spoken.back().voice.name, "Irina");
    EXPECT_EQ(state().spoken.back().style.rate, -3);
    // No toggle: the same id starts again.
    EXPECT_TRUE(service.preview(preview, "text", "EN", {}, {0, 100}));
    EXPECT_TRUE(service.is_active(preview));
    EXPECT_FALSE(service.preview(preview, " ", "EN", {}, {0, 100}));
}

TEST_F(Speech, AVanishedVoiceIsReplacedAfterOneFreshListing)
{
    test::LogCapture log;
    // Makes the service list the voices now, so it still believes in Huihui after the voice is
    // removed below.
    ASSERT_TRUE(service.can_speak("ZH"));
    // Starting this voice fails from here on. That failure makes the service list again, and the
    // fresh list leaves Hanhan for Chinese.
    state().broken_voices = {"voices/Huihui"};
    state().installed.erase(state().installed.begin() + 1); // Huihui gone, Hanhan remains
    QSignalSpy changed(&service, &SpeechService::state_changed);

    EXPECT_TRUE(service.speak(SpeechService::next_request_id(), "你好", "ZH"));
    EXPECT_EQ(spoken_voices(), QStringList{"Hanhan"});
    EXPECT_EQ(changed.count(), 2); // the changed voice set, then the start
    EXPECT_TRUE(log.text().contains("Speech failed to start with Huihui: voice unavailable: voices/Huihui"));

    // Still listed but failing: one fresh listing, no second attempt with the same voice.
    state().broken_voices = {"voices/Anna"};
    const int listings = state().listings;
    EXPECT_FALSE(service.speak(SpeechService::next_request_id(), "hello", "EN"));
    // Anna is still in the fresh list, so speak gives up and returns false instead of trying her
    // again or listing once more.
    EXPECT_EQ(state().listings, listings + 1);
}

TEST_F(Speech, AMissingLanguageListsAgainOnlyAfterFiveSeconds)
{
    EXPECT_FALSE(service.can_speak("JA"));
    // The miss above has already caused a listing, and the five seconds count from it.
    const int listings = state().listings;
    // At 4.9 seconds the answer still comes from the old list. The next step makes it 5.1, past
    // the limit, and the voice added by then is found.
    now += 4.9;
    EXPECT_FALSE(service.can_speak("JA"));
    EXPECT_EQ(state().listings, listings);
    now += 0.2;
    state().installed.push_back(voice("Haruka", "ja_JP"));
    EXPECT_TRUE(service.can_speak("JA"));
    EXPECT_EQ(state().listings, listings + 1);
}

TEST_F(Speech, PollingEndsSpeechOnDoneFailureAndStall)
{
    struct Case {
        const char* name;
        std::function<void()> make_end;
        const char* logged; // empty: nothing logged
    };
    // Each entry ends the speech in one way and names the log line it must leave. A failed HRESULT
    // has its top bit set, so as int32_t it is negative, while the log shows it as unsigned hex.
    // The stall moves only the clock: ten seconds without a new word position.
    const Case cases[] = {
        {"done", [this] { state().status.done = true; }, ""},
        {"failed result",
         [this] {
             state().status.done = true;
             state().status.last_result = int32_t(0x80045003u);
         },
         "Speech ended with HRESULT 0x80045003"},
        {"status unavailable", [this] { state().fail_status = true; }, "Speech status unavailable: status failed"},
        {"stall", [this] { now += 10.0; }, "Speech made no progress, giving up"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        // The case before the stall leaves this flag set, and the stall would then end as an
        // unavailable status instead.
        state().fail_status = false;
        const quint64 id = SpeechService::next_request_id();
        ASSERT_TRUE(service.speak(id, "a long text", "EN"));
        // Progress keeps it alive past the stall limit.
        state().status.word_position = 7;
        now += 9.0;
        const int polls = state().polls;
        // A poll must see the new word position before the clock moves again. Otherwise the 9
        // seconds here and the 10 of the stall case could fall between two polls.
        ASSERT_TRUE(test::wait_until([&] { return state().polls > polls; }));
        ASSERT_TRUE(service.is_active(id));
        // Created after the start, so it counts only the signal for the end.
        QSignalSpy changed(&service, &SpeechService::state_changed);
        c.make_end();
        ASSERT_TRUE(test::wait_until([&] { return !service.is_active(id); }));
        EXPECT_EQ(changed.count(), 1);
        if (*c.logged) {
            EXPECT_TRUE(log.text().contains(c.logged)) << log.text().toStdString();
        }
    }
}

TEST_F(Speech, NoEngineOrShutdownMeansNothingSpeaks)
{
    {
        // The flag is read when a service makes its backend, so this block uses a service of its
        // own and leaves the fixture's untouched.
        engine().unavailable = true;
        test::LogCapture log;
        SpeechService without_engine;
        EXPECT_FALSE(without_engine.can_speak("EN"));
        EXPECT_FALSE(without_engine.speak(SpeechService::next_request_id(), "hello", "EN"));
        // The fixture's service has not asked for a backend yet, so this one attempt belongs to
        // the two calls above.
        EXPECT_EQ(engine().backends_made, 1); // no retry
        EXPECT_TRUE(log.text().contains("Speech engine unavailable: no speech engine"));
        // Put back before the fixture's service needs its backend below.
        engine().unavailable = false;
    }
    const quint64 id = SpeechService::next_request_id();
    ASSERT_TRUE(service.speak(id, "hello", "EN"));
    QSignalSpy changed(&service, &SpeechService::state_changed);
    service.shutdown();
    EXPECT_FALSE(service.is_active(id));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(state().closes, 1);
    const int made = engine().backends_made;
    EXPECT_FALSE(service.can_speak("EN"));
    // After shutdown the service answers no without making a new backend, so asking cannot bring
    // the engine back.
    EXPECT_EQ(engine().backends_made, made);
}

TEST(SpeechLanguage, DetectionFromScriptsAndKeysFromCodes)
{
    // The script decides, and the rarer one wins in mixed text: Han beside Latin gives ZH, kana
    // beside Han gives JA, and Hangul beside kana gives KO. Cyrillic is RU unless a Ukrainian
    // letter such as і or Є appears. Accented Latin counts as EN, and digits and punctuation alone
    // give no language.
    const std::pair<const char*, const char*> detected[] = {
        {"Hello world", "EN"},
        {"你好 world", "ZH"},
        {"日本語のテキスト", "JA"},
        {"カタカナ 한", "KO"},
        {"Привет", "RU"},
        {"Привіт", "UK"},
        {"ЄВРОПА", "UK"},
        {"สวัสดี", "TH"},
        {"مرحبا", "AR"},
        {"123 ,.!? 456", ""},
        {"", ""},
        {"Ñandú", "EN"},
    };
    for (const auto& [text, code] : detected)
        EXPECT_EQ(SpeechService::detect_language(QString::fromUtf8(text)), QString(code)) << text;

    // A script suffix is dropped, so ZH-HANT and ZH share the key zh. "C" is the locale without a
    // language and gives an empty key, both as a code and as a QLocale.
    const std::pair<const char*, const char*> keys[] = {{"ZH", "zh"}, {"ZH-HANT", "zh"}, {"EN", "en"}, {"JA", "ja"},
                                                        {"PT", "pt"}, {"", ""},          {"C", ""}};
    for (const auto& [code, key] : keys)
        EXPECT_EQ(SpeechService::language_key(QString(code)), QString(key)) << code;
    EXPECT_EQ(SpeechService::language_key(QLocale::c()), QString());
}

TEST(VoiceLanguage, HexNumbersAndLanguageAttributes)
{
    // A sign, a 0x prefix and single underscores between digits or after the prefix are accepted;
    // a leading, trailing or doubled underscore is not. Other scripts' decimal digits count too,
    // so the Arabic ones read as 0x409. Thirteen f digits do not give their own value but stop at
    // 1 << 33.
    const std::pair<const char*, std::optional<std::int64_t>> numbers[] = {
        {"409", 0x409},
        {"0x409", 0x409},
        {"0X_4_09", 0x409},
        {"-1f", -0x1f},
        {"+a", 0xa},
        {"0", 0},
        {"0x", std::nullopt},
        {"4__09", std::nullopt},
        {"409_", std::nullopt},
        {"_409", std::nullopt},
        {"", std::nullopt},
        {"40g", std::nullopt},
        {"fffffffffffff", std::int64_t(1) << 33},
        {"٤٠٩", 0x409},
    };
    for (const auto& [text, expected] : numbers)
        EXPECT_EQ(parse_hex_number(QString::fromUtf8(text)), expected) << text;

    // Of a list such as "409;9" the first entry decides. The low ten bits of a Windows language id
    // hold the primary language, and in 0x400 they are zero, so it names none, just as 0 does.
    const std::pair<const char*, const char*> languages[] = {
        {"409;9", "en_US"}, {"804", "zh_CN"}, {"404", "zh_TW"}, {"411", "ja_JP"},
        {"0", ""},          {"400", ""},      {"hello", ""},    {"1ffffffff", ""},
    };
    for (const auto& [text, expected] : languages) {
        const auto locale = parse_voice_language(text);
        // No locale is turned into an empty string, so the table can state "no language" as plain
        // text.
        EXPECT_EQ(locale ? locale->name() : QString(), QString(expected)) << text;
    }
}

} // namespace
} // namespace velqa
