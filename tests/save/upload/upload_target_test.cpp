// Upload targets: the stored list, the validation messages per field, object keys, request
// addresses for both addressing styles and the link texts.
#include "save/upload/upload_target.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace velqa::upload {
namespace {

// Fills just the mandatory fields, enough to pass validate_target(). Path prefix, public address
// and addressing stay at their defaults.
Target full_target(const QString& id, const QString& name)
{
    Target target;
    target.id = id;
    target.name = name;
    target.endpoint = "https://s3.example.com";
    target.region = "auto";
    target.bucket = "shots";
    target.access_key_id = "AKID";
    target.secret_access_key = "secret";
    return target;
}

TEST(UploadTargetList, UnreadableTextsGiveNoTargets)
{
    // In turn: empty text, broken JSON, an object where an array is needed, a bare number, and a
    // proper array whose entries are not objects.
    for (const char* text : {"", "not json", "{\"id\":\"a\"}", "42", "[1, \"x\", null]"})
        EXPECT_TRUE(parse_targets(text).isEmpty()) << text;
}

TEST(UploadTargetList, FirstOfAnIdWinsAndEntriesWithoutIdAreDropped)
{
    // Four entries go in and two come out: the first has no id and the third repeats "one". In the
    // last, "Virtual" is not the exact word "virtual" and falls back to path style, and the number
    // 7 is read as an empty bucket rather than as "7".
    const QList<Target> targets = parse_targets(R"([
        {"name":"no id","endpoint":"https://a","region":"r","bucket":"b","access_key_id":"k","secret_access_key":"s"},
        {"id":"one","name":"First","addressing":"virtual","secret_access_key":"plain-from-an-import"},
        {"id":"one","name":"Second"},
        {"id":"two","name":"Caps","addressing":"Virtual","bucket":7}
    ])");
    // Stops the test here on a wrong count, because the lines below index the list.
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets[0].name, "First");
    EXPECT_EQ(targets[0].addressing, Addressing::VirtualHosted);
    EXPECT_EQ(targets[0].secret_access_key, "plain-from-an-import");
    EXPECT_EQ(targets[1].addressing, Addressing::Path);
    EXPECT_EQ(targets[1].bucket, "");
    EXPECT_EQ(find_target(targets, "two")->name, "Caps");
    // An empty id finds nothing, and ids, unlike target names, are compared with regard to case.
    EXPECT_FALSE(find_target(targets, ""));
    EXPECT_FALSE(find_target(targets, "TWO"));
}

TEST(UploadTargetList, WritingAndReadingBackKeepsTheTargets)
{
    // Sets the optional fields as well, so the round trip covers them; the second target covers
    // them at their defaults.
    Target virtual_hosted = full_target("id-1", "Ünïcode name");
    virtual_hosted.addressing = Addressing::VirtualHosted;
    virtual_hosted.path_prefix = "shots/{yyyy}";
    virtual_hosted.public_url = "https://cdn.example.com/";
    const QList<Target> targets = {virtual_hosted, full_target("id-2", "Second")};
    const QString text = targets_to_json(targets);
    EXPECT_EQ(parse_targets(text), targets);
    EXPECT_FALSE(text.contains(' ') && !text.contains("Ünïcode name")) << "compact form";
    // Pins the written form: keys in alphabetical order, no blanks between them, and addressing as
    // the word that parse_targets() accepts.
    EXPECT_TRUE(text.startsWith(R"([{"access_key_id":"AKID","addressing":"virtual","bucket":"shots",)"))
        << text.toStdString();
    // An empty list is still written as an array, not as an empty text.
    EXPECT_EQ(targets_to_json({}), "[]");
}

TEST(UploadTargetValidation, EachFieldReportsItsFirstFailure)
{
    const QList<Target> others = {full_target("other", "Work Bucket")};
    // Differs from the other target's name only in case and has another id, so it counts as taken.
    Target target = full_target("mine", "work bucket");
    target.endpoint = "https://user:pw@s3.example.com";
    target.region = "us east";
    target.bucket = "a/b";
    target.access_key_id = "AK ID";
    target.secret_access_key = "se\tcret";
    target.public_url = "ftp://cdn";
    // The lists are compared as a whole, so the order of the fields matters as much as the texts,
    // and a field may appear only once.
    const QList<FieldError> expected = {
        {"name", "This name is already used."},
        {"endpoint", "The endpoint must be an http:// or https:// address without account, query or fragment."},
        {"region", "The region can only contain letters, digits, dots, hyphens and underscores."},
        {"bucket", "The bucket name cannot contain '/' or spaces."},
        {"access_key_id", "The access key ID cannot contain spaces."},
        {"secret_access_key", "The secret access key cannot contain spaces."},
        {"public_url", "The public address must be an http:// or https:// address."},
    };
    EXPECT_EQ(validate_target(target, others), expected);

    // The public address is optional: left empty it gives no entry, while a wrong one is reported
    // in the list above.
    const QList<FieldError> empty = {
        {"name", "Enter a name."},
        {"endpoint", "Enter the service endpoint."},
        {"region", "Enter the region (Cloudflare R2 uses auto)."},
        {"bucket", "Enter the bucket name."},
        {"access_key_id", "Enter the access key ID."},
        {"secret_access_key", "Enter the secret access key."},
    };
    EXPECT_EQ(validate_target(Target{}, {}), empty);

    // The same name on the same id is the entry itself; a tab in the bucket is a space.
    Target same = full_target("other", "WORK BUCKET");
    EXPECT_TRUE(validate_target(same, others).isEmpty());
    same.bucket = "a\tb";
    // Index 3 is the bucket's entry in the list above; a field added before it would shift the
    // index.
    EXPECT_EQ(validate_target(same, others), QList<FieldError>({{"bucket", expected[3].message}}));
}

TEST(UploadTargetValidation, HttpAddresses)
{
    // A port, a path with a trailing slash and an IPv6 address in brackets are all allowed.
    for (const char* good : {"https://s3.example.com", "http://127.0.0.1:9000/minio/", "https://[::1]:8443"})
        EXPECT_TRUE(is_http_address(good)) << good;
    // A lone "?" or "#" is refused as well: an empty query or fragment counts as being there.
    for (const char* bad :
         {"", "s3.example.com", "ftp://s3.example.com", "https://u:p@s3.example.com", "https://s3.example.com/?",
          "https://s3.example.com/#", "https://s3.example.com/?a=1", "https://", "https://exa mple.com"})
        EXPECT_FALSE(is_http_address(bad)) << bad;
}

TEST(ObjectKey, PrefixDatesSlashesAndSuffix)
{
    // The month and the day have one digit each, so the results show the padding: 3 becomes 03 and
    // 5 becomes 05.
    const QDateTime march(QDate(2026, 3, 5), QTime(8, 0));
    EXPECT_EQ(expand_path_prefix("screenshots/{yyyy}/{MM}", march), "screenshots/2026/03");
    // Backslashes count as slashes, runs shrink to one, and those at either end go. Placeholders
    // are matched by exact case, so {YYYY} stays as text.
    EXPECT_EQ(expand_path_prefix("\\\\a//{dd}\\{YYYY}/", march), "a/05/{YYYY}");
    EXPECT_EQ(expand_path_prefix("/\\//", march), "");
    // A prefix made of slashes alone counts as no prefix, so the key does not begin with a slash.
    // The extension is passed with its dot.
    EXPECT_EQ(object_key("/\\", "shot", "0a1b2c3d", ".png", march), "shot-0a1b2c3d.png");
    EXPECT_EQ(object_key("shots/{yyyy}", "pinned_20240131_154502", "0a1b2c3d", ".png",
                         QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2))),
              "shots/2024/pinned_20240131_154502-0a1b2c3d.png");

    QSet<QString> seen;
    // Eight hex digits give about 4.3 billion values, so 50 draws hardly ever repeat. The bound of
    // more than 45 different ones forgives a rare repeat but catches a suffix that is constant or
    // drawn from a small set.
    for (int n = 0; n < 50; ++n) {
        const QString suffix = random_suffix();
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}$").match(suffix).hasMatch()) << suffix.toStdString();
        seen.insert(suffix);
    }
    EXPECT_GT(seen.size(), 45);
}

TEST(ObjectKey, PercentEncodingOfSignatureVersionFour)
{
    // The flag decides whether "/" stays as it is, as a key's path needs, or becomes %2F. A blank
    // becomes %20 and never "+", and ü is encoded as its two UTF-8 bytes. The server computes its
    // signature over the same form, so another spelling would be rejected.
    EXPECT_EQ(percent_encode("a b/ü~+", true), "a%20b/%C3%BC~%2B");
    EXPECT_EQ(percent_encode("a b/ü~+", false), "a%20b%2F%C3%BC~%2B");
    EXPECT_EQ(percent_encode("A-Z_a.z0~9", false), "A-Z_a.z0~9");
}

// The first four fields go into request_location(); url and host are what must come out, host with
// the port only where it is not the scheme's default.
struct LocationCase {
    const char* endpoint;
    const char* bucket;
    Addressing addressing;
    const char* key;
    const char* url;
    const char* host;
};

TEST(RequestLocation, PathAndVirtualHostedAddresses)
{
    // Ports 443 and 80 vanish for their own scheme, while 9000 stays in both url and host. A base
    // path goes before the bucket without its trailing slashes. Virtual-hosted style falls back to
    // path style for a bucket with a dot, since a wildcard certificate covers one label only, and
    // for IP addresses, which cannot have subdomains.
    const LocationCase cases[] = {
        {"https://s3.test", "b", Addressing::Path, "k.png", "https://s3.test/b/k.png", "s3.test"},
        {"https://s3.test:443/", "b", Addressing::VirtualHosted, "a b/ü.png", "https://b.s3.test/a%20b/%C3%BC.png",
         "b.s3.test"},
        {"http://s3.test:9000/base/path//", "my bucket", Addressing::Path, "k",
         "http://s3.test:9000/base/path/my%20bucket/k", "s3.test:9000"},
        {"http://s3.test:80", "b", Addressing::Path, "k", "http://s3.test/b/k", "s3.test"},
        {"https://s3.test", "with.dot", Addressing::VirtualHosted, "k", "https://s3.test/with.dot/k", "s3.test"},
        {"https://10.0.0.7:8443", "b", Addressing::VirtualHosted, "k", "https://10.0.0.7:8443/b/k", "10.0.0.7:8443"},
        {"https://[::1]:8443", "b", Addressing::VirtualHosted, "k", "https://[::1]:8443/b/k", "[::1]:8443"},
        {"https://bücher.example", "b", Addressing::Path, "k", "https://xn--bcher-kva.example/b/k",
         "xn--bcher-kva.example"},
    };
    for (const LocationCase& c : cases) {
        Target target;
        target.endpoint = c.endpoint;
        target.bucket = c.bucket;
        target.addressing = c.addressing;
        const RequestLocation location = request_location(target, c.key);
        EXPECT_EQ(location.url, c.url) << c.endpoint;
        EXPECT_EQ(location.host, c.host) << c.endpoint;
        // The path that is signed must be the path that is sent, so canonical_uri has to be the
        // end of the url in its encoded form. That form is pure ASCII, which makes fromLatin1
        // exact.
        EXPECT_TRUE(location.url.endsWith(QString::fromLatin1(location.canonical_uri))) << c.endpoint;
    }
}

TEST(Links, PublicAddressAndFormats)
{
    Target target;
    target.endpoint = "https://s3.test/base";
    target.bucket = "b";
    EXPECT_EQ(object_url(target, "x y.png"), "https://s3.test/base/b/x%20y.png");
    // With a public address the link leaves out both endpoint and bucket: the key follows directly
    // after "img", whatever number of slashes ends the address.
    target.public_url = "https://cdn.example.com/img//";
    EXPECT_EQ(object_url(target, "d/x y.png"), "https://cdn.example.com/img/d/x%20y.png");

    EXPECT_EQ(parse_link_format("markdown"), LinkFormat::Markdown);
    EXPECT_EQ(parse_link_format("html"), LinkFormat::Html);
    // The names are matched by exact case, and an unknown one means the plain address.
    EXPECT_EQ(parse_link_format("HTML"), LinkFormat::Url);
    EXPECT_EQ(parse_link_format("url"), LinkFormat::Url);
    EXPECT_EQ(link_text("https://a/b.png", LinkFormat::Markdown), "![](https://a/b.png)");
    EXPECT_EQ(link_text("https://a/b.png", LinkFormat::Html), "<img src=\"https://a/b.png\">");
    EXPECT_EQ(link_text("https://a/b.png", LinkFormat::Url), "https://a/b.png");
    // A value outside the enum also gives the plain address instead of an empty text.
    EXPECT_EQ(link_text("https://a/b.png", LinkFormat(7)), "https://a/b.png");
}

} // namespace
} // namespace velqa::upload
