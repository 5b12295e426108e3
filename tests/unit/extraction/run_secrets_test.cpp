// The end of a run leaves no password behind: neither the kept one nor those in the
// key cache.
#include <gtest/gtest.h>

#include <cstring>

#include "extraction/settings.hpp"
#include "integrity/key_derivation.hpp"

namespace {

bool AllZero(const void* memory, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(memory);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

TEST(WipeRunSecrets, ClearsTheKeptPasswordAndTheKeyCache) {
    strcpy(sfxSettings.password, "secret");
    KeyCacheEntry& entry = keyCache.entries[2];
    strcpy(entry.password, "secret");
    memset(entry.key, 0x5A, sizeof(entry.key));
    memset(entry.iv, 0xA5, sizeof(entry.iv));
    keyCache.next = 3;

    WipeRunSecrets();

    EXPECT_TRUE(AllZero(sfxSettings.password, sizeof(sfxSettings.password)));
    EXPECT_TRUE(AllZero(&keyCache, sizeof(keyCache)));
}

}  // namespace
