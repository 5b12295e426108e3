// Arbitrary bytes as a stored translation table: the marker scan of one read step, the
// in-place decoding, lookups of every key the module uses (into buffers of several
// sizes), and the packer's check of the same bytes. Buffers are exactly as large as the
// module's rules allow, so a read or write past them is caught by the sanitizers.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/message_table_loader.hpp"
#include "foundation/message_text.hpp"
#include "quzpack/translation_table.hpp"

namespace {

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(kTableMaxSize)) return 0;
    bool stop = false;
    const int32_t at = ScanForTableMarker(data, static_cast<int32_t>(size), &stop);
    Check(at < 0 || (stop && at + kTableSearchOverlap <= static_cast<int32_t>(size)),
          "marker inside the step");

    std::vector<char> table(data, data + size);
    table.push_back('\0');
    const int32_t length = DecodeMessageTable(table.data(), static_cast<int32_t>(size));
    Check(length >= 0 && length <= static_cast<int32_t>(size), "decoding never grows");
    Check(table[static_cast<size_t>(length)] == 0, "decoded text terminated");

    messageTable.text = table.data();
    messageTable.size = length;
    static const std::vector<TranslationSlot> slots = ModuleTranslationSlots();
    for (const TranslationSlot& slot : slots) {
        for (uint32_t outSize : {1u, 8u, 256u}) {
            std::vector<char> out(outSize);
            Translate(slot.source.c_str(), out.data(), outSize,
                      slot.context.empty() ? nullptr : slot.context.c_str(), slot.category);
            Check(std::memchr(out.data(), 0, outSize) != nullptr, "translation terminated");
        }
    }
    for (uint32_t id = 100; id < 160; id++)
        Check(std::strlen(MessageText(id)) < MessageSlotSize, "message fits its slot");
    messageTable.text = nullptr;
    messageTable.size = 0;

    CheckTranslationTable(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
