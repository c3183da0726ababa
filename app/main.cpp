// Process entry: the video-recorder worker role, the server of a clipboard kept after its
// owner ended, or the application role.
#include "app/startup_sequence.h"
#include "platform/clipboard.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (velqa::is_video_recorder_worker(argc, argv)) {
        const std::vector<std::string> all = velqa::command_line_utf8(argc, argv);
        const std::vector<std::string> worker_args(all.size() > 2 ? all.begin() + 2 : all.end(), all.end());
        return velqa::run_video_recorder_worker(worker_args);
    }
    if (velqa::platform::is_kept_clipboard_server(argc, argv))
        return velqa::platform::run_kept_clipboard();
    return velqa::run(argc, argv);
}
