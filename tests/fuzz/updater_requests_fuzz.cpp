// The updater's readers of the files its caller and its own earlier runs leave: the model
// download request, the install worker's request and the install journal. Each record that
// reads, written out again, reads back the same; the request check never throws.
#include "updater/install_journal.h"
#include "updater/model_request.h"
#include "updater/worker_request.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace velqa::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Result<ModelRequest> model = parse_model_request(text);
    if (model.ok())
        (void)check_model_request(model.value());

    const Result<WorkerRequest> worker = parse_worker_request(text);
    if (worker.ok()) {
        const Result<WorkerRequest> again = parse_worker_request(worker_request_json(worker.value()).dump());
        if (!again.ok() || worker_request_json(again.value()) != worker_request_json(worker.value()))
            std::abort();
    }

    const Result<JournalRecord> journal = parse_journal(text);
    if (journal.ok()) {
        const Result<JournalRecord> again = parse_journal(journal_json(journal.value()).dump());
        if (!again.ok() || journal_json(again.value()) != journal_json(journal.value()))
            std::abort();
    }
    return 0;
}
