// A small driver over the flat interface: "listen" prints each captured item, and each copy
// refused, as one line of JSON until standard input ends; "paste" and "merge" put items on the
// clipboard and serve them until another program takes the clipboard over.
#include "clipboard/system_clipboard_link.h"
#include "clipboard_store.h"
#include "platform/integration.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

void print_item(const char* json, void*)
{
    std::printf("%s\n", json);
    std::fflush(stdout);
}

void print_refusal(const VqClipboardRefusal* refusal, void*)
{
    std::printf("{\"refused\":%d,\"format\":\"%s\",\"size\":%llu,\"limit\":%llu}\n", refusal->reason, refusal->format,
                static_cast<unsigned long long>(refusal->size), static_cast<unsigned long long>(refusal->limit));
    std::fflush(stdout);
}

int usage()
{
    std::fprintf(stderr, "usage: velqa_clipboard_cli listen DB\n"
                         "       velqa_clipboard_cli paste DB ID [--html]\n"
                         "       velqa_clipboard_cli merge DB ID... [--rich] [--horizontal]\n");
    return 2;
}

int fail(const char* what, const char* message)
{
    std::fprintf(stderr, "%s: %s\n", what, message);
    return 1;
}

void serve_while_owned()
{
    while (pyclipboard_owns_clipboard()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int listen(VqClipboard* store)
{
    char err[1024] = {};
    pyclipboard_set_refusal_callback(print_refusal, nullptr);
    if (pyclipboard_start_listener(store, print_item, nullptr, err, sizeof err) != VQ_CLIPBOARD_OK) {
        return fail("listen", err);
    }
    std::fprintf(stderr, "listening\n");
    while (std::getchar() != EOF) {
    }
    pyclipboard_stop_listener(store);
    return 0;
}

int paste(VqClipboard* store, int argc, char** argv)
{
    if (argc < 4) {
        return usage();
    }
    const bool html = argc > 4 && std::strcmp(argv[4], "--html") == 0;
    char err[1024] = {};
    bool pasted = false;
    if (pyclipboard_paste_item(store, std::atoll(argv[3]), html, false, &pasted, err, sizeof err) != VQ_CLIPBOARD_OK) {
        return fail("paste", err);
    }
    if (!pasted) {
        return fail("paste", "nothing was written");
    }
    std::fprintf(stderr, "pasted\n");
    serve_while_owned();
    return 0;
}

int merge(VqClipboard* store, int argc, char** argv)
{
    std::vector<int64_t> ids;
    bool rich = false;
    const char* direction = "vertical";
    for (int k = 3; k < argc; ++k) {
        if (std::strcmp(argv[k], "--rich") == 0) {
            rich = true;
        } else if (std::strcmp(argv[k], "--horizontal") == 0) {
            direction = "horizontal";
        } else {
            ids.push_back(std::atoll(argv[k]));
        }
    }
    char err[1024] = {};
    size_t count = 0;
    if (pyclipboard_paste_merged(store, ids.data(), ids.size(), rich, false, nullptr, false, direction, false, nullptr,
                                 &count, err, sizeof err) != VQ_CLIPBOARD_OK) {
        return fail("merge", err);
    }
    std::fprintf(stderr, "merged %zu\n", count);
    serve_while_owned();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        return usage();
    }
    const auto integration = velqa::platform::make_native_integration();
    const velqa::clipboard::SystemClipboardLink link(integration->clipboard());
    char err[1024] = {};
    VqClipboard* store = pyclipboard_open(argv[2], err, sizeof err);
    if (!store) {
        return fail("open", err);
    }
    const std::string command = argv[1];
    const int status = command == "listen"  ? listen(store)
                       : command == "paste" ? paste(store, argc, argv)
                       : command == "merge" ? merge(store, argc, argv)
                                            : usage();
    pyclipboard_close(store);
    return status;
}
