// Level file reader: any text either reads or is refused with an error, never crashes, and reads
// the same with or without the quick scanner; a world that reads writes back to text that reads to
// the same world.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "model/data_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const model::LoadResult first = model::ParseWorld(text, "fuzz.json");
    // ParseWorld tries a quick scanner first; the full parser alone must read the text alike.
    const model::LoadResult general = model::ParseWorldGeneral(text, "fuzz.json");
    if (first.ok() != general.ok() || first.error != general.error ||
        (first.ok() && model::WriteWorld(*first.world) != model::WriteWorld(*general.world))) {
        std::fprintf(stderr, "quick scanner and full parser disagree: '%s' / '%s'\n", first.error.c_str(),
                     general.error.c_str());
        std::abort();
    }
    if (!first.ok()) {
        if (first.error.empty()) {
            std::fprintf(stderr, "refused without an error\n");
            std::abort();
        }
        return 0;
    }
    const std::string written = model::WriteWorld(*first.world);
    const model::LoadResult second = model::ParseWorld(written, "written.json");
    if (!second.ok()) {
        std::fprintf(stderr, "written world does not read back: %s\n", second.error.c_str());
        std::abort();
    }
    if (model::WriteWorld(*second.world) != written) {
        std::fprintf(stderr, "round trip changed the world\n");
        std::abort();
    }
    return 0;
}
