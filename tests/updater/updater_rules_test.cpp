// The updater's rules on their own: command line, versions, control lines, executable headers,
// event lines, internal paths, the release feed and the signed manifest.
#include "updater/command_line.h"
#include "updater/control_channel.h"
#include "updater/event_writer.h"
#include "updater/exe_architecture.h"
#include "updater/release_feed.h"
#include "updater/release_manifest.h"
#include "updater/signature.h"
#include "updater/updater_paths.h"
#include "updater/version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace velqa::updater {
namespace {

// An empty argument list stands for the `--version` command. After the command, every option must
// be a `--name value` pair. The parser doesn't judge names, so `--x-unused` gets through, while a
// repeated name, a bare word, `--` alone or a name with nothing after it is refused.
TEST(UpdaterCommandLine, ReadsPairsAndRefusesWhatIsNotOne)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* command;
        const char* message; // nullptr: accepted
    };
    const Case cases[] = {
        {{}, "--version", nullptr},
        {{"check", "--variant", "lite", "--x-unused", "kept"}, "check", nullptr},
        {{"check", "--variant", "lite", "--variant", "full"}, "", "参数无效或重复"},
        {{"check", "variant", "lite"}, "", "参数无效或重复"},
        {{"check", "--", "lite"}, "", "参数无效或重复"},
        {{"check", "--variant"}, "", "参数缺少值"},
    };
    for (const Case& row : cases) {
        Result<CommandLine> line = parse_command_line(row.arguments);
        // The last argument labels the row in a failure report; calling back() on an empty vector
        // is undefined, so the empty row gets an empty label.
        SCOPED_TRACE(row.arguments.empty() ? "" : row.arguments.back());
        if (row.message == nullptr) {
            // ASSERT ends the whole test at the first wrong row, because value() may only be read
            // once ok() has been confirmed.
            ASSERT_TRUE(line.ok());
            EXPECT_EQ(line.value().command, row.command);
        } else {
            ASSERT_FALSE(line.ok());
            EXPECT_EQ(line.failure().code, "arguments");
            EXPECT_EQ(line.failure().message, row.message);
        }
    }
    // An absent option is a failure whose message carries the option's own name, so the caller can
    // show it as it is.
    const Result<std::string> missing = required_option({}, "--variant");
    EXPECT_EQ(missing.failure().message, "缺少 --variant");
}

TEST(UpdaterVersion, ComparesComponentsAndRefusesMalformedTexts)
{
    struct Case {
        const char* offered;
        const char* current;
        // The comparison must give exactly -1, 0 or 1, since the loop checks for equality and not
        // just for the sign.
        int order; // of offered against current
    };
    // Missing components count as zero, so 2.3 equals 2.3.0, and 2.3.0 is below 2.3.0.1.
    // Components compare as numbers: 10.0 is above 9.9.9, though as text "1" sorts before "9". A
    // prefix such as `release-` or `v` and a suffix such as `-beta.4` don't affect the order, so
    // 1.2.3-beta.4 ties with 1.2.3.
    const Case cases[] = {
        {"release-2.3", "2.3.0", 0}, {"v2.3.0", "2.3.0.1", -1}, {"v2.3.1", "2.3.0.1", 1},
        {"v10.0", "9.9.9", 1},       {"0.3.0", "0.3.0", 0},     {"v1.2.3-beta.4", "1.2.3", 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.offered);
        const Result<Version> offered = parse_version(row.offered);
        const Result<Version> current = parse_version(row.current);
        ASSERT_TRUE(offered.ok() && current.ok());
        EXPECT_EQ(compare_versions(offered.value(), current.value()), row.order);
    }
    // At most four components are allowed and none may be empty, whether in the middle (`v1..2`)
    // or at the end (`1.`). The last text has 23 digits, more than a 64-bit integer can hold, and
    // must come back as a failure rather than wrap to a small number.
    for (const char* text : {"1.2.3.4.5", "none", "", "v1..2", "1.", "99999999999999999999999"}) {
        SCOPED_TRACE(text);
        const Result<Version> version = parse_version(text);
        ASSERT_FALSE(version.ok());
        EXPECT_EQ(version.failure().message, "版本号无效");
    }
}

TEST(UpdaterControlLine, AcceptsOnlyItsOwnTransactionsCommands)
{
    const std::string id = "0123456789abcdef0123456789abcdef";
    // The protocol is pasted in without quotes, so the caller decides its JSON type: `1` becomes a
    // number and `"1"` with its own quotes becomes a string.
    const auto line = [&](const std::string& protocol, const std::string& transaction, const std::string& command) {
        return R"({"command":")" + command + R"(","protocol":)" + protocol + R"(,"transaction":")" + transaction +
               "\"}";
    };
    EXPECT_EQ(parse_control_line(line("1", id, "go"), id).value(), ControlCommand::go);
    EXPECT_EQ(parse_control_line(line("1", id, "cancel"), id).value(), ControlCommand::cancel);
    // Each text breaks one rule: protocol number, transaction, command name, protocol type, JSON
    // syntax, and a JSON value that isn't an object. They all share one message, so a caller can't
    // tell from it which rule failed.
    for (const std::string& refused : {line("2", id, "go"), line("1", "ffff", "go"), line("1", id, "stop"),
                                       line("\"1\"", id, "go"), std::string("go"), std::string("[1]")}) {
        SCOPED_TRACE(refused);
        const Result<ControlCommand> command = parse_control_line(refused, id);
        ASSERT_FALSE(command.ok());
        EXPECT_EQ(command.failure().message, "无效控制消息");
    }
    // A line one byte over the limit gets its own message, which shows that length is reported
    // separately from bad content.
    EXPECT_EQ(parse_control_line(std::string(kMaxLineBytes + 1, ' '), id).failure().message, "控制消息长度超限");
}

TEST(UpdaterControlLine, TheFirstOutcomeRaisesTheFlagAndTheEndOfInputCancels)
{
    const std::string id = "0123456789abcdef0123456789abcdef";
    struct Case {
        std::string input;
        // A command that arrives is a successful outcome, even `cancel`; the end of input and a
        // bad line are failures told apart by their code.
        const char* code; // of the first outcome; nullptr: a command
    };
    // The first row puts `protocol` before `command`, the reverse of the order in the test above,
    // so key order in a control line is free. The last row is over the limit and has no newline,
    // so the channel must give up on length without waiting for the line to end.
    const Case cases[] = {
        {R"({"protocol":1,"transaction":")" + id +
             R"(","command":"cancel"})"
             "\n",
         nullptr},
        {"", "cancelled"},
        {"not json\n", "protocol"},
        {std::string(kMaxLineBytes + 10, 'x'), "protocol"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.input.substr(0, 40));
        // The lambda and the channel share ownership of the buffer and the flag, so neither
        // depends on this loop's local variables staying alive.
        auto input = std::make_shared<std::string>(row.input);
        auto raised = std::make_shared<std::atomic<bool>>(false);
        ControlChannel channel(
            id,
            [input](char* data, std::size_t size) {
                // Hands over at most `size` bytes and removes them, so the next call continues
                // where this one stopped. Once the buffer is empty the count is 0, which the
                // channel takes as the end of input; the second row starts there.
                const std::size_t count = std::min(size, input->size());
                input->copy(data, count);
                input->erase(0, count);
                return static_cast<long>(count);
            },
            raised);
        const auto outcome = channel.receive(std::chrono::seconds(30));
        // The outcome is optional, so its presence is asserted before the checks below dereference
        // it.
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(raised->load());
        if (row.code == nullptr) {
            EXPECT_TRUE(outcome->ok());
        } else {
            EXPECT_EQ(outcome->failure().code, row.code);
        }
    }
}

// Builds only the 64-byte ELF header: magic, class at byte 4, byte order at byte 5 and the machine
// as a little-endian pair at 18. Machine 183 is 0xB7, so byte 18 holds 0xB7 and byte 19 holds 0.
// The big-endian row changes only byte 5; its machine bytes stay little-endian.
std::string elf_head(char elf_class, char data, int machine)
{
    std::string head(64, '\0');
    // The literal is split because a hex escape takes every hex digit that follows, and the E of
    // ELF would be read as part of it.
    head.replace(0, 4,
                 "\x7f"
                 "ELF");
    head[4] = elf_class;
    head[5] = data;
    head[18] = static_cast<char>(machine & 0xff);
    head[19] = static_cast<char>(machine >> 8);
    return head;
}

// Builds a 512-byte image whose four bytes at 60 hold the little-endian offset of the PE header.
// With the default 128, the signature is at 128, the machine at 132 and the optional header's
// magic at 152.
std::string pe_file(int machine, int magic, std::uint32_t header_at = 128)
{
    std::string bytes(512, '\0');
    bytes.replace(0, 2, "MZ");
    for (int i = 0; i < 4; ++i)
        bytes[60 + i] = static_cast<char>((header_at >> (8 * i)) & 0xff);
    // The header is written only if its 26 bytes fit. At 500 it would need 526 bytes, so the image
    // keeps a pointer that lies inside the file but leads to zeros; at 4096 the pointer itself
    // lies outside. The two cases expect different messages.
    if (header_at + 26 <= bytes.size()) {
        // The explicit length keeps the two NULs. Without it the string would end after "PE", and
        // replacing four bytes with two would shift everything behind them.
        bytes.replace(header_at, 4, std::string("PE\0\0", 4));
        bytes[header_at + 4] = static_cast<char>(machine & 0xff);
        bytes[header_at + 5] = static_cast<char>(machine >> 8);
        bytes[header_at + 24] = static_cast<char>(magic & 0xff);
        bytes[header_at + 25] = static_cast<char>(magic >> 8);
    }
    return bytes;
}

TEST(UpdaterExeArchitecture, ReadsElfAndPeHeaders)
{
    struct Case {
        const char* name;
        Result<std::string> result;
        // One column serves both outcomes because no architecture name equals a failure message: a
        // row that succeeds where it should fail, or the reverse, still mismatches.
        const char* expected; // the architecture, or the failure's message
    };
    // The short ELF is cut to 20 bytes, which still include the magic and the machine, yet it is
    // refused as no ELF at all. The script is padded to 70 bytes, longer than a full header, so
    // its refusal comes from its first bytes and not its length. The i386 image with the 64-bit
    // magic passes the format check and fails on the machine.
    const Case cases[] = {
        {"ELF x86-64", elf_architecture(elf_head(2, 1, 62)), "x64"},
        {"ELF AArch64", elf_architecture(elf_head(2, 1, 183)), "arm64"},
        {"ELF 32-bit", elf_architecture(elf_head(1, 1, 3)), "文件不是有效的 64 位 ELF 可执行文件"},
        {"ELF big-endian", elf_architecture(elf_head(2, 2, 62)), "文件不是有效的 64 位 ELF 可执行文件"},
        {"ELF RISC-V", elf_architecture(elf_head(2, 1, 243)), "仅支持 x64/ARM64"},
        {"ELF cut short", elf_architecture(elf_head(2, 1, 62).substr(0, 20)), "文件不是 ELF 可执行文件"},
        {"a script", elf_architecture(std::string("#!/bin/sh\n") + std::string(60, ' ')), "文件不是 ELF 可执行文件"},
        {"PE x64", pe_architecture(pe_file(0x8664, 0x20B)), "x64"},
        {"PE ARM64", pe_architecture(pe_file(0xAA64, 0x20B)), "arm64"},
        {"PE 32-bit", pe_architecture(pe_file(0x14C, 0x10B)), "文件不是有效的 64 位 Windows EXE"},
        {"PE i386 as PE32+", pe_architecture(pe_file(0x14C, 0x20B)), "仅支持 Windows x64/ARM64"},
        {"PE offset outside", pe_architecture(pe_file(0x8664, 0x20B, 4096)), "PE 偏移无效"},
        {"PE header at the end", pe_architecture(pe_file(0x8664, 0x20B, 500)), "文件不是有效的 64 位 Windows EXE"},
        {"not PE", pe_architecture(std::string(100, 'x')), "文件不是 Windows PE"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.result.ok()) {
            EXPECT_EQ(row.result.value(), row.expected);
        } else {
            EXPECT_EQ(row.result.failure().code, "architecture");
            EXPECT_EQ(row.result.failure().message, row.expected);
        }
    }
    const Result<std::string> missing = exe_architecture("/nonexistent/velqa");
    EXPECT_EQ(missing.failure().code, "io");
}

// Keys must come out in the order they were inserted, zeta before alpha, and Chinese text stays as
// UTF-8 rather than as escapes.
TEST(UpdaterEventLine, KeepsTheKeyOrderAndRefusesOverlongLines)
{
    Json data;
    data["zeta"] = 1;
    data["alpha"] = "中文";
    EXPECT_EQ(event_line("progress", "t", data).value(),
              R"({"protocol":1,"event":"progress","transaction":"t","data":{"zeta":1,"alpha":"中文"}})");
    Json big;
    // The notes alone fill the limit, so the surrounding keys and quotes push the line over it.
    big["notes"] = std::string(kMaxLineBytes, 'x');
    EXPECT_EQ(event_line("available", "t", big).failure().message, "事件消息长度超限");
    Json broken;
    // The bytes 0xFF and 0xFE never occur in UTF-8, so this value can't be written as JSON text;
    // that must come back as a failure and not escape as an exception.
    broken["path"] = std::string("\xff\xfe");
    EXPECT_EQ(event_line("error", "t", broken).failure().code, "protocol");
}

TEST(UpdaterPaths, ChildPathsNeverLeaveTheFolderOrFollowALink)
{
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkpath("real/inner"));
    ASSERT_TRUE(QFile::link(dir.filePath("real"), dir.filePath("linked")));
    // The inner folder exists but app.exe doesn't, so a child path may name something not yet
    // created.
    EXPECT_EQ(child_path(root, "real/inner/app.exe").value(), root + "/real/inner/app.exe");
    // `real/../x` would still end up inside the root, but it is refused: the rule looks at each
    // component as written, and empty, `.` and `..` components aren't accepted.
    for (const char* name : {"", ".", "..", "real/../x", "real//x", "/x", "real/"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(child_path(root, name).failure().message, "无效内部路径");
    }
    // A link is refused both as the final component and as a folder on the way, even though this
    // one points inside the root.
    for (const char* name : {"linked", "linked/inner/app.exe"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(child_path(root, name).failure().message, "更新目录不允许链接或重解析点");
    }
    // The identifier has the right length of 32 and only hex digits; its upper-case letters alone
    // make it invalid.
    EXPECT_EQ(transaction_folder(root, "0123456789ABCDEF0123456789abcdef").failure().message, "无效事务标识");
    // Unlike child_path, the install path may pass through a link: it is resolved to the real
    // folder, although velqa itself doesn't exist there.
    EXPECT_EQ(canonical_install_exe(dir.filePath("linked/velqa").toStdString()).value(), root + "/real/velqa");
    EXPECT_EQ(canonical_install_exe("velqa").failure().message, "主程序路径必须为绝对路径");
    EXPECT_EQ(canonical_install_exe(root + "/").failure().message, "主程序路径无效");
    EXPECT_EQ(cache_root({{"--cache-dir", "cache"}}).failure().message, "缓存路径必须为绝对路径");

    ASSERT_TRUE(QDir(dir.path()).mkpath("tx/sub"));
    // The status is empty on success and holds the failure otherwise. A subfolder is enough to
    // make the cleanup refuse, and the check after it confirms that the subfolder was left in
    // place.
    const Status kept = remove_plain_folder(root + "/tx");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->message, "缓存包含非普通文件，跳过清理");
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("tx/sub")));
}

// Builds a feed that is accepted as it stands, then lets the caller spoil it. The cases below
// address assets by position: 0 is the package, 1 its manifest, 2 the signature, 3 another variant
// and 4 another architecture. A new asset should therefore go at the end.
Json feed_with(const std::function<void(Json&)>& change)
{
    const std::string base = "https://github.com/velqa/velqa/releases/download/v0.4.0/";
    const std::string name = "velqa_lite-v0.4.0-x64.zip";
    Json feed = Json::parse(R"({"draft":false,"prerelease":false,"tag_name":"v0.4.0","name":"Velqa","body":"b"})");
    feed["assets"] = Json::array();
    for (const std::string& asset :
         {name, name + ".manifest.json", name + ".manifest.json.sig", std::string("velqa_pp-v0.4.0-x64.zip"),
          std::string("velqa_lite-v0.4.0-arm64.zip")})
        feed["assets"].push_back({{"name", asset}, {"size", 10}, {"browser_download_url", base + asset}});
    change(feed);
    return feed;
}

TEST(UpdaterFeed, ChoosesTheOnePackageOfTheVariantAndArchitecture)
{
    const Result<FeedChoice> chosen = read_feed(feed_with([](Json&) {}).dump(), Variant::lite, "x64", "https://p/");
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(chosen.value().record.asset_name, "velqa_lite-v0.4.0-x64.zip");
    // The record's address is the given prefix plus the tag, not the asset's download address.
    EXPECT_EQ(chosen.value().record.url, "https://p/v0.4.0");
    EXPECT_EQ(chosen.value().manifest_url,
              "https://github.com/velqa/velqa/releases/download/v0.4.0/velqa_lite-v0.4.0-x64.zip.manifest.json");

    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* code;
        const char* message;
    };
    // Removing asset 0 leaves the manifest and signature, whose names begin with the package's
    // name, so those must not be taken for the package. The last row turns the feed into the JSON
    // string "x", which parses but isn't an object.
    const Case cases[] = {
        {"draft", [](Json& f) { f["draft"] = true; }, "release", "只支持公开稳定版本"},
        {"no tag", [](Json& f) { f.erase("tag_name"); }, "version", "Release 缺少版本号"},
        {"tag without a version", [](Json& f) { f["tag_name"] = "latest"; }, "version", "Release 缺少版本号"},
        {"no assets", [](Json& f) { f["assets"] = Json::array(); }, "asset", "Release 没有下载包"},
        {"no package", [](Json& f) { f["assets"].erase(0); }, "asset", "Release 没有唯一匹配架构的下载包"},
        {"no address", [](Json& f) { f["assets"][0].erase("browser_download_url"); }, "asset", "下载地址缺失"},
        {"not an address", [](Json& f) { f["assets"][0]["browser_download_url"] = "::"; }, "source", "下载地址无效"},
        {"no signature", [](Json& f) { f["assets"].erase(2); }, "signature", "更新包签名无效"},
        {"not JSON", [](Json& f) { f = "x"; }, "protocol", "Release 响应不是 JSON 对象"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Result<FeedChoice> refused = read_feed(feed_with(row.change).dump(), Variant::lite, "x64", "https://p/");
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.failure().code, row.code);
        EXPECT_EQ(refused.failure().message, row.message);
    }
    // Spaces aren't valid JSON either, so this message shows that the size is checked before
    // parsing.
    EXPECT_EQ(read_feed(std::string(kMaxFeedBytes + 1, ' '), Variant::lite, "x64", "").failure().message,
              "Release 响应过大");
}

TEST(UpdaterFeed, CutsTitleAndNotesAtCharacters)
{
    std::string notes;
    // Each character takes three bytes in UTF-8, so 12005 of them make 36015 bytes; the cut at
    // 12000 characters leaves 36000. With the name removed as well, the title falls back to the
    // tag.
    for (int i = 0; i < 12005; ++i)
        notes += "说";
    const Result<FeedChoice> chosen = read_feed(feed_with([&](Json& f) {
                                                    f["body"] = notes;
                                                    f.erase("name");
                                                }).dump(),
                                                Variant::lite, "x64", "");
    ASSERT_TRUE(chosen.ok());
    EXPECT_EQ(chosen.value().record.notes.size(), 12000u * 3);
    EXPECT_EQ(chosen.value().record.title, "v0.4.0");
    // The result is two characters but three bytes; a cut at two bytes would have split the é.
    EXPECT_EQ(cut_characters("aé中", 2), "aé");
}

// Holds a fresh Ed25519 key pair for the object's lifetime, so the tests sign manifests without
// any stored key.
struct TestKey {
    EVP_PKEY* key = nullptr;
    TestKey() { key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"); }
    ~TestKey() { EVP_PKEY_free(key); }
    std::vector<unsigned char> public_key() const
    {
        std::vector<unsigned char> raw(32);
        // The size goes in as the buffer's capacity and comes back as the length written; a raw
        // Ed25519 public key is 32 bytes and a signature 64.
        std::size_t size = raw.size();
        EVP_PKEY_get_raw_public_key(key, raw.data(), &size);
        return raw;
    }
    std::string sign(const std::string& message) const
    {
        std::string signature(64, '\0');
        std::size_t size = signature.size();
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // The digest argument stays null because Ed25519 does its own hashing, and the whole
        // message must be signed in the single call that follows.
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.data()), message.size());
        EVP_MD_CTX_free(context);
        return signature;
    }
};

TEST(UpdaterManifest, VerifiesOnlyASignedManifestOfTheRecordsRelease)
{
    const TestKey key;
    const TestKey other;
    const std::string digest(64, 'a');
    // Returns the serialized text, since the signature covers exact bytes: the same string has to
    // be signed and stored in the record.
    const auto manifest_with = [&](const std::function<void(Json&)>& change) {
        Json manifest = Json::parse(R"({"tag_name":"v0.4.0","variant":"lite","arch":"x64",
            "asset_name":"velqa_lite-v0.4.0-x64.zip","package":{"size":100},"executable":{"name":"velqa_lite","size":50}})");
        manifest["package"]["sha256"] = digest;
        manifest["executable"]["sha256"] = digest;
        change(manifest);
        return manifest.dump();
    };
    // The record always describes the same release, so a changed manifest disagrees with it in
    // just the field its case altered.
    const auto record_of = [](const std::string& manifest, const std::string& signature) {
        ReleaseRecord record;
        record.tag_name = "v0.4.0";
        record.arch = "x64";
        record.asset_name = "velqa_lite-v0.4.0-x64.zip";
        record.artifact.size = 100;
        record.artifact.manifest = base64_encode(manifest);
        record.artifact.signature = base64_encode(signature);
        return record;
    };
    const std::string good = manifest_with([](Json&) {});
    ASSERT_TRUE(verified_manifest(record_of(good, key.sign(good)), Variant::lite, key.public_key()).ok());

    struct Case {
        const char* name;
        std::string manifest;
        bool other_key;
        Variant variant;
    };
    // Apart from the first row, every manifest is signed with the right key, so the refusal must
    // come from comparing its contents with the record and the variant, or from its own form. The
    // size row, for example, says 101 where the record says 100.
    const Case cases[] = {
        {"another key", good, true, Variant::lite},
        {"another variant", good, false, Variant::full},
        {"another tag", manifest_with([](Json& m) { m["tag_name"] = "v0.5.0"; }), false, Variant::lite},
        {"another architecture", manifest_with([](Json& m) { m["arch"] = "arm64"; }), false, Variant::lite},
        {"another size", manifest_with([](Json& m) { m["package"]["size"] = 101; }), false, Variant::lite},
        {"another executable", manifest_with([](Json& m) { m["executable"]["name"] = "sh"; }), false, Variant::lite},
        {"upper-case digest", manifest_with([&](Json& m) { m["package"]["sha256"] = std::string(64, 'A'); }), false,
         Variant::lite},
        {"empty executable", manifest_with([](Json& m) { m["executable"]["size"] = 0; }), false, Variant::lite},
        {"not an object", "[]", false, Variant::lite},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Both operands are lvalues of one type, so the conditional picks an existing key and
        // makes no copy, which matters because the destructor frees the handle.
        const ReleaseRecord record = record_of(row.manifest, (row.other_key ? other : key).sign(row.manifest));
        const Result<ReleaseManifest> refused = verified_manifest(record, row.variant, key.public_key());
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.failure().code, "signature");
    }
    ReleaseRecord flipped = record_of(good, key.sign(good));
    // A trailing space leaves the JSON meaning the same but changes the signed bytes, so the old
    // signature no longer matches.
    flipped.artifact.manifest = base64_encode(good + " ");
    EXPECT_FALSE(verified_manifest(flipped, Variant::lite, key.public_key()).ok());
    EXPECT_EQ(base64_decode(base64_encode("ab")), "ab");
    // Malformed base64 decodes to an empty string, so the decoder's result alone doesn't separate
    // bad input from empty input.
    EXPECT_EQ(base64_decode("not base64!"), "");
}

} // namespace
} // namespace velqa::updater
