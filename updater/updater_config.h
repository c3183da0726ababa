#pragma once
// What one build of the updater is configured with: the release feed, the key its releases are
// signed with, and in the test build the test's own certificate authority and routing.

#include <string>
#include <vector>

namespace velqa::updater {

struct UpdaterConfig {
    bool test_build = false;
    std::string feed_url;                  // the latest-release document of the product's repository
    std::string release_page_prefix;       // followed by the tag: the release's web page
    std::vector<unsigned char> public_key; // raw Ed25519 public key of the release signatures
    std::string ca_file;                   // empty: the system's certificate store
    std::vector<std::string> connect_to;   // "host:port:address:port" routes
    // The test build's pause point: where an installation stops for good after writing its
    // name into paused_file, so that a test can end it there. Empty: none.
    std::string pause_point;
    std::string paused_file;
    // A transfer slower than its floor for this long has stalled and fails, so the next address
    // or round is tried instead of waiting out the whole time-out. A bulk transfer (a package, a
    // model file) has a floor any real mirror beats by far; a small document (the feed, a
    // manifest, a signature) keeps a byte a second and has a whole time-out of its own, so a
    // trickle of it ends there instead of at the bulk time-out. The test build reads shorter
    // ones from VELQA_UPDATER_TEST_STALL_SECONDS and VELQA_UPDATER_TEST_SMALL_REQUEST_SECONDS.
    long stall_seconds = 30;
    long bulk_floor_bytes_per_second = 512;
    long small_request_seconds = 60;
};

// The product build's fixed configuration; the test build reads its key, CA and routes from
// the environment (VELQA_UPDATER_TEST_KEY, VELQA_UPDATER_TEST_CA, VELQA_UPDATER_TEST_CONNECT_TO).
const UpdaterConfig& updater_config();

} // namespace velqa::updater
