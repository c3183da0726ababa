// Credentials at rest: sealed on every write path, plain on every read path, refused rather
// than stored in the clear, and unreadable once tampered with.
#include "accessors_fixture.h"

#include "platform/data_protection.h"
#include "platform/fake/fake_data_protection.h"

#include <QDir>
#include <QFileInfo>

#include "core/logger.h"
#include "settings/startup_notices.h"

#include <functional>

#include <sys/stat.h>

namespace velqa::test {
namespace {

using CredentialTest = AccessorsTest;

// The dedicated setter trims the key, while writing by key name keeps the spaces. Both end up
// sealed, and the different readers all return the same plain text.
TEST_F(CredentialTest, TrimmedKeyIsStoredSealedAndReadBackPlainEverywhere)
{
    manager.set_google_translate_api_key("  abc123  ");
    manager.set_value_by_key("deepl_api_key", "  keep spaces  ");

    const QByteArray bytes = file_bytes();
    EXPECT_FALSE(bytes.contains("abc123"));
    EXPECT_FALSE(bytes.contains("keep spaces"));
    EXPECT_TRUE(stored("translation/providers/google/api_key").toString().startsWith("velqa-protected:v1:"));

    EXPECT_EQ(manager.google_translate_api_key(), "abc123");
    EXPECT_EQ(manager.value("google_translate_api_key"), QVariant(QString("abc123")));
    EXPECT_EQ(manager.value_by_key("google_translate_api_key"), QVariant(QString("abc123")));
    EXPECT_EQ(manager.deepl_api_key(), "  keep spaces  ");
    // The provider name is matched despite its capitals and trailing space, and the configuration
    // it returns already holds the unsealed key.
    EXPECT_EQ(manager.translation_provider_config("DeepL ").value("api_key"), QVariant(QString("  keep spaces  ")));
}

// Sealing depends on the storage path, not on the method used to write. A new credential key
// belongs in this list, so that each way of writing it is exercised.
TEST_F(CredentialTest, EveryWritePathSealsEveryCredential)
{
    const QStringList keys = {"deepl_api_key",
                              "amazon_translate_secret_access_key",
                              "amazon_translate_session_token",
                              "google_translate_api_key",
                              "azure_translate_api_key",
                              "baidu_translate_secret_key",
                              "volcengine_translate_secret_key",
                              "tencent_translate_secret_key",
                              "youdao_translate_app_secret",
                              "deepseek_api_key",
                              "custom_llm_api_key",
                              "custom_llm_2_api_key",
                              "custom_llm_3_api_key",
                              "upload_targets"};
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        const QString path = ToolSettingsManager::storage_path(key);
        EXPECT_TRUE(ToolSettingsManager::is_protected_path(path));
        const QString secret = "secret-of-" + key;
        // Three writes follow, by key, by storage path and by name. Each adds its own suffix, so a
        // read cannot pass on the value left by the write before it.
        manager.set_value(key, secret);
        EXPECT_NE(stored(path).toString(), secret);
        EXPECT_EQ(manager.value_by_key(key), QVariant(secret));
        manager.store_value(path, secret + "-direct");
        EXPECT_NE(stored(path).toString(), secret + "-direct");
        EXPECT_EQ(manager.value(key).toString(), secret + "-direct");
        EXPECT_TRUE(manager.set_value_by_key(key, secret + "-by-name"));
        // The text without a suffix is the start of all three written values, so this one search
        // covers whichever of them the file holds.
        EXPECT_FALSE(file_bytes().contains(secret.toUtf8()));
    }
    // The identifiers beside the secrets stay plain.
    EXPECT_FALSE(
        ToolSettingsManager::is_protected_path(ToolSettingsManager::storage_path("amazon_translate_access_key_id")));
}

// The prefix decides how a stored value is read. Text without it is returned as it stands; text
// with it must open correctly or it reads as empty, so sealed text is never handed out as if it
// were the key.
TEST_F(CredentialTest, EmptyPlainAndTamperedValues)
{
    // Spaces trim to nothing, and an empty credential is stored as an empty string instead of
    // being sealed. A cleared key can therefore be recognised in the store without opening
    // anything.
    manager.set_deepseek_api_key("   ");
    EXPECT_EQ(stored("translation/providers/deepseek/api_key"), QVariant(QString()));
    EXPECT_EQ(manager.deepseek_api_key(), "");

    // A credential written before protection existed reads unchanged.
    plant("translation/providers/youdao/app_secret", "old-plain");
    EXPECT_EQ(manager.youdao_translate_app_secret(), "old-plain");

    manager.set_custom_llm_api_key("sk-live");
    const QString sealed = stored("translation/providers/custom_llm/api_key").toString();
    QString tampered = sealed;
    // The prefix has 19 characters, so this is index 39. The prefix stays intact and the value is
    // still taken for a sealed one, which makes the damaged body the reason it fails.
    const qsizetype at = QString("velqa-protected:v1:").size() + 20; // inside the sealed text
    // Picks a letter that differs from the present one; writing a fixed letter would now and then
    // leave the text unchanged.
    tampered[at] = tampered[at] == 'A' ? 'B' : 'A';
    // One changed character, a lost tail of 8 characters, a prefix with no body, and a body of
    // characters that cannot be opened.
    const QStringList broken = {tampered, sealed.left(sealed.size() - 8),
                                "velqa-protected:v1:", "velqa-protected:v1:@@@"};
    for (const QString& value : broken) {
        SCOPED_TRACE(value.toStdString());
        plant("translation/providers/custom_llm/api_key", value);
        EXPECT_EQ(manager.custom_llm_api_key(), "");
        EXPECT_EQ(manager.value_by_key("custom_llm_api_key"), QVariant(QString()));
    }
}

// The test keeps its own shared pointer to the fake, so it can make protection fail after the
// manager has taken it. A refused write must leave the earlier sealed value in place, not clear
// it.
TEST_F(CredentialTest, FailureToProtectKeepsThePreviousValueAndStoresNothingPlain)
{
    auto fake = std::make_shared<platform::FakeDataProtection>();
    manager.set_data_protection(fake);
    manager.set_azure_translate_api_key("first");
    // Set only after "first" has been sealed. Opening still works from here on, which is why
    // "first" can be read back at the end.
    fake->fail_protect = true;
    manager.set_azure_translate_api_key("second");
    EXPECT_FALSE(manager.store_value("translation/providers/azure/api_key", "third"));
    EXPECT_FALSE(file_bytes().contains("second"));
    EXPECT_EQ(manager.azure_translate_api_key(), "first");
}

// Values planted in the clear are rewritten in sealed form by one call, at their own paths. The
// empty one stays empty, so a missing credential does not start to look like a present one.
TEST_F(CredentialTest, PlainCredentialsAreResealedAtStartAndSynced)
{
    plant("upload/targets", "[{\"secret\":\"s3cr3t\"}]");
    plant("app/deepl_api_key", "dk");
    plant("translation/providers/tencent/secret_key", "");
    manager.protect_stored_credentials();

    QSettings reread(ini_path, QSettings::IniFormat);
    EXPECT_TRUE(reread.value("upload/targets").toString().startsWith("velqa-protected:v1:"));
    EXPECT_TRUE(reread.value("app/deepl_api_key").toString().startsWith("velqa-protected:v1:"));
    EXPECT_EQ(reread.value("translation/providers/tencent/secret_key"), QVariant(QString()));
    EXPECT_EQ(manager.upload_targets(), "[{\"secret\":\"s3cr3t\"}]");
    EXPECT_EQ(manager.deepl_api_key(), "dk");
}

// Goes from a good key file to two refused ones. The text sealed at the beginning is reused
// throughout, so a failure to open it comes from the state of the key file.
TEST_F(CredentialTest, KeyFileIsOwnerOnlyAndSharedByLaterInstances)
{
    const QString key_file = platform::default_protection_key_file();
    // The steps below change this file's mode and rename it, so the path has to lie in the sandbox
    // and not in the user's own data folder.
    EXPECT_TRUE(key_file.startsWith(sandbox.path()));
    auto first = platform::make_data_protection();
    const auto sealed = first->protect("hello");
    // Sealing can fail and return nothing, and the value is dereferenced further down.
    ASSERT_TRUE(sealed);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(key_file).constData(), &st), 0);
    // The mask keeps the permission bits and drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFileInfo(key_file).size(), 32);
    // A second instance opens what the first one sealed, so the key must come from the file and
    // not from the instance.
    EXPECT_EQ(platform::make_data_protection()->unprotect(*sealed), QByteArray("hello"));

    // A key file that others may read is not trusted: nothing is sealed or opened with it.
    ::chmod(QFile::encodeName(key_file).constData(), 0644);
    // A new instance is made so that the file is judged in its present state.
    auto loose = platform::make_data_protection();
    EXPECT_FALSE(loose->protect("x"));
    EXPECT_FALSE(loose->unprotect(*sealed));

    // Nor is a link planted in its place, even to a well-formed key.
    ::chmod(QFile::encodeName(key_file).constData(), 0600);
    // The mode is back to 0600 before the rename, which leaves the link as the only reason for
    // refusal.
    const QString moved = key_file + ".real";
    ASSERT_TRUE(QFile::rename(key_file, moved));
    ASSERT_TRUE(QFile::link(moved, key_file));
    EXPECT_FALSE(platform::make_data_protection()->unprotect(*sealed));
}

// Each case leaves a key file that must not be used, then lets a new manager try to seal three
// values. The values must stay as they were, and the user must get one notice instead of three.
TEST_F(CredentialTest, UnusableKeyFileIsReportedOnceAndNamed)
{
    const QString key_file = platform::default_protection_key_file();
    // Opening a file for writing does not create missing parent folders, so the folder has to
    // exist first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(key_file).absolutePath()));
    const QString real_key = key_file + ".real";
    // Writes size bytes and then sets the mode explicitly, since the mode of a newly created file
    // depends on the umask. A failed ASSERT in here leaves only the lambda.
    const auto write_key = [](const QString& path, int size, mode_t mode) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'k'));
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
    };
    // Each entry breaks one condition and keeps the others: 32 bytes with mode 0644, a link to a
    // file that would pass, and 31 bytes with mode 0600.
    const struct {
        const char* name;
        std::function<void()> plant_key;
    } cases[] = {
        {"open to others", [&] { write_key(key_file, 32, 0644); }},
        {"a link",
         [&] {
             write_key(real_key, 32, 0600);
             ASSERT_TRUE(QFile::link(real_key, key_file));
         }},
        {"cut short", [&] { write_key(key_file, 31, 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a link leaves its target behind, so both names are removed. QFile::link would
        // also fail if the name were still taken.
        QFile::remove(key_file);
        QFile::remove(real_key);
        c.plant_key();
        flush_startup_notices(); // drops what an earlier case queued: no logger runs here
        // Planted in the clear for protect_stored_credentials() to try; set_value() below adds the
        // third attempt.
        plant("app/deepl_api_key", "dk-plain");
        plant("translation/providers/google/api_key", "gk-plain");
        ToolSettingsManager fresh(&store, nullptr);
        // A start reads the key file anew; the process-wide service would keep the first case's key.
        fresh.set_data_protection(platform::make_data_protection());
        fresh.protect_stored_credentials();
        fresh.set_value("azure_translate_api_key", "later");

        EXPECT_EQ(fresh.unusable_key_file(), QDir::toNativeSeparators(key_file));
        // Three refusals before the logger runs: one queued line, kept for it, naming the file.
        int naming = 0;
        // contains() adds 0 or 1 for each notice, so this counts the notices that name the file,
        // not how often the path occurs.
        for (const StartupNotice& notice : startup_notices())
            naming += render_log_message(notice.message).contains(QDir::toNativeSeparators(key_file));
        EXPECT_EQ(naming, 1);
        EXPECT_EQ(stored("app/deepl_api_key").toString(), "dk-plain") << "a plain value stays readable";
    }
    // The last case's notice is still queued and would otherwise be seen by later tests in this
    // process.
    flush_startup_notices();
}

} // namespace
} // namespace velqa::test
