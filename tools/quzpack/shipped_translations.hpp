#pragma once
// The translation tables shipped in translations/, built into the packer: `--lang de`
// names one of them.

#include <cstddef>

struct ShippedTranslation {
    const char* name;  // the file's name without ".txt": "de", "ru", ...
    const char* bytes;
    size_t size;
};

extern const ShippedTranslation kShippedTranslations[];
extern const size_t kShippedTranslationCount;
