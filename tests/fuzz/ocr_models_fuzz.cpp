// The OCR model readers on any text: the "model.json" manifest of a model folder and the model
// catalogue. A manifest that reads, written out by the engine, reads back the same; a catalogue
// that reads answers its look-ups.
#include "model_catalog.h"
#include "model_manifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velqa::ocr;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto manifest = parse_manifest(text)) {
        const auto again = parse_manifest(manifest_text(*manifest));
        if (!again || again->name != manifest->name || again->det != manifest->det || again->rec != manifest->rec ||
            again->dict != manifest->dict || again->catalog_id != manifest->catalog_id) {
            std::abort();
        }
    }
    if (const auto catalog = parse_model_catalog(text)) {
        catalog->default_model();
        for (const CatalogModel& model : catalog->models) {
            if (catalog->find_model(model.id) == nullptr) {
                std::abort();
            }
            catalog->priority_of(model.id);
        }
        catalog->to_json();
    }
    return 0;
}
