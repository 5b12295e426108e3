// AES-128-CBC encryption for the packer, on the module's S-box and key expansion.
#include "encryption.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "clock_and_salt.hpp"
#include "integrity/aes128.hpp"
#include "integrity/key_derivation.hpp"
#include "integrity/secure_wipe.hpp"
#include "name_encoding.hpp"
#include "pack_error.hpp"

namespace {

// One encryption round per column as little-endian column words: SubBytes and MixColumns
// of a row's byte; table r is table 0 rotated by 8r bits.
struct ForwardTables {
    // round[r][x] is the combined SubBytes and MixColumns word for byte x in row r. The final
    // round skips MixColumns, so it uses sbox alone.
    uint32_t round[4][256];
    uint8_t sbox[256];
};

// Multiplies by x in GF(2^8): doubles the value, and if the top bit was set, XORs with the AES
// reduction value 0x1B. For example, 0x57 gives 0xAE, and 0x80 gives 0x00 ^ 0x1B = 0x1B.
uint8_t TimesX(uint8_t a) { return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0)); }

const ForwardTables& Tables() {
    // Built once on first use as a function-local static. ComputeAesTables has to run before the
    // copy, because the S-box comes from aesTables. The word for x holds 2s, s, s, 3s in bytes 0
    // to 3, which is the first column of MixColumns.
    static const ForwardTables tables = [] {
        ComputeAesTables();
        ForwardTables t;
        std::memcpy(t.sbox, aesTables.sbox, 256);
        for (int x = 0; x < 256; x++) {
            uint8_t s = t.sbox[x];
            uint8_t s2 = TimesX(s);
            uint32_t word =
                uint32_t(s2) | uint32_t(s) << 8 | uint32_t(s) << 16 | uint32_t(s2 ^ s) << 24;
            for (int row = 0; row < 4; row++)
                t.round[row][x] = row == 0 ? word : (word << (8 * row)) | (word >> (32 - 8 * row));
        }
        return t;
    }();
    return tables;
}

uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

}  // namespace

// Goes through operator=, so copy construction and assignment both copy exactly the 16-byte key
// and IV.
CipherKey::CipherKey(const CipherKey& other) { *this = other; }

CipherKey& CipherKey::operator=(const CipherKey& other) {
    std::memcpy(key, other.key, 16);
    std::memcpy(iv, other.iv, 16);
    return *this;
}

CipherKey::~CipherKey() {
    WipeSecret(key, sizeof key);
    WipeSecret(iv, sizeof iv);
}

bool IsUsablePassword(const std::string& password) {
    return !password.empty() && password.size() <= kMaxPasswordBytes &&
           password.find('\0') == std::string::npos;
}

CipherKey CipherKeyFor(const std::string& password, const Salt* salt, bool keepInput) {
    if (!IsUsablePassword(password))
        throw PackError("the password must have 1 to " + std::to_string(kMaxPasswordBytes) +
                        " bytes");
    CipherKey result;
    // The key comes from the password's UTF-16 units, which the module gets from whatever
    // its system's narrow text is. Handing the UTF-8 text to the module's narrow conversion
    // would read it in the Windows ANSI code page there.
    std::u16string wide;
    // A password that is not valid UTF-8 falls back to the raw-byte derivation. Otherwise the
    // UTF-16 units are cut to kPasswordUnits.
    if (!Utf8ToUtf16(password, wide)) {
        ::KeyForPassword(password.c_str(), salt ? salt->data() : nullptr, keepInput, result.key,
                         result.iv);
        return result;
    }
    if (wide.size() > static_cast<size_t>(kPasswordUnits)) wide.resize(kPasswordUnits);
    // One derivation per password, salt and mode: headers and files often share a salt.
    static std::u16string lastPassword;
    static Salt lastSalt{};
    static bool lastHadSalt = false, lastKeepInput = false, cached = false;
    static CipherKey lastKey;
    if (cached && lastPassword == wide && lastHadSalt == (salt != nullptr) &&
        (!salt || lastSalt == *salt) && lastKeepInput == keepInput) {
        WipeSecret(&wide[0], wide.size() * sizeof(char16_t));
        return lastKey;
    }
    std::vector<wchar16> units(wide.begin(), wide.end());
    ::DeriveKey(units.data(), static_cast<uint32_t>(units.size()), salt ? salt->data() : nullptr,
                keepInput, result.key, result.iv);
    if (!units.empty()) WipeSecret(units.data(), units.size() * sizeof(wchar16));
    // Wipes the old cached units before the assignment replaces them, so they do not remain in a
    // buffer that the string reuses or frees.
    if (!lastPassword.empty()) WipeSecret(&lastPassword[0], lastPassword.size() * sizeof(char16_t));
    lastPassword = wide;
    lastHadSalt = salt != nullptr;
    if (salt != nullptr) lastSalt = *salt;
    lastKeepInput = keepInput;
    lastKey = result;
    cached = true;
    WipeSecret(&wide[0], wide.size() * sizeof(char16_t));
    return result;
}

Salt RandomSalt() {
    Salt salt;
    FillSalt(salt.data(), salt.size());
    return salt;
}

AesEncryptor::AesEncryptor(const uint8_t key[16], const uint8_t iv[16]) {
    // Calling Tables() here ensures ComputeAesTables has run before AesExpandKey. Round keys are
    // read with Load32 in the same way as the data, so key words and state words line up byte for
    // byte.
    Tables();
    uint8_t expanded[11][16];
    AesExpandKey(key, expanded);
    for (int r = 0; r < 11; r++)
        for (int c = 0; c < 4; c++) roundKeys_[r][c] = Load32(&expanded[r][4 * c]);
    WipeSecret(expanded, sizeof expanded);
    // chain_ starts as the IV, which serves as the previous cipher block for the first block.
    for (int c = 0; c < 4; c++) chain_[c] = Load32(iv + 4 * c);
}

AesEncryptor::~AesEncryptor() {
    WipeSecret(roundKeys_, sizeof roundKeys_);
    WipeSecret(chain_, sizeof chain_);
}

// chain_ carries the last cipher block across calls, so successive calls continue one CBC stream
// instead of restarting from the IV.
void AesEncryptor::EncryptCbc(uint8_t* data, size_t length) {
    if (length % 16 != 0) throw PackError("internal: encryption of a partial 16-byte unit");
    const ForwardTables& t = Tables();
    const uint8_t* sb = t.sbox;
    for (size_t at = 0; at < length; at += 16) {
        uint8_t* block = data + at;
        // CBC: the plain block is XORed with the previous cipher block before encryption.
        uint32_t s0 = Load32(block) ^ chain_[0] ^ roundKeys_[0][0];
        uint32_t s1 = Load32(block + 4) ^ chain_[1] ^ roundKeys_[0][1];
        uint32_t s2 = Load32(block + 8) ^ chain_[2] ^ roundKeys_[0][2];
        uint32_t s3 = Load32(block + 12) ^ chain_[3] ^ roundKeys_[0][3];
        // Runs nine full rounds here; the tenth round, which has no MixColumns, follows at last.
        for (int round = 1; round <= 9; round++) {
            // ShiftRows: row r of output column c comes from column c + r.
            const uint32_t* k = roundKeys_[round];
            uint32_t t0 = t.round[0][s0 & 0xFF] ^ t.round[1][(s1 >> 8) & 0xFF] ^
                          t.round[2][(s2 >> 16) & 0xFF] ^ t.round[3][s3 >> 24] ^ k[0];
            uint32_t t1 = t.round[0][s1 & 0xFF] ^ t.round[1][(s2 >> 8) & 0xFF] ^
                          t.round[2][(s3 >> 16) & 0xFF] ^ t.round[3][s0 >> 24] ^ k[1];
            uint32_t t2 = t.round[0][s2 & 0xFF] ^ t.round[1][(s3 >> 8) & 0xFF] ^
                          t.round[2][(s0 >> 16) & 0xFF] ^ t.round[3][s1 >> 24] ^ k[2];
            uint32_t t3 = t.round[0][s3 & 0xFF] ^ t.round[1][(s0 >> 8) & 0xFF] ^
                          t.round[2][(s1 >> 16) & 0xFF] ^ t.round[3][s2 >> 24] ^ k[3];
            s0 = t0;
            s1 = t1;
            s2 = t2;
            s3 = t3;
        }
        // Performs the final SubBytes and ShiftRows with the plain S-box. Byte r comes from the
        // r-th argument, and the callers rotate the arguments per column, as in the full rounds.
        auto last = [sb](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
            return uint32_t(sb[a & 0xFF]) | uint32_t(sb[(b >> 8) & 0xFF]) << 8 |
                   uint32_t(sb[(c >> 16) & 0xFF]) << 16 | uint32_t(sb[d >> 24]) << 24;
        };
        chain_[0] = last(s0, s1, s2, s3) ^ roundKeys_[10][0];
        chain_[1] = last(s1, s2, s3, s0) ^ roundKeys_[10][1];
        chain_[2] = last(s2, s3, s0, s1) ^ roundKeys_[10][2];
        chain_[3] = last(s3, s0, s1, s2) ^ roundKeys_[10][3];
        // The cipher block replaces the plain block in place and stays in chain_ to be XORed into
        // the next block.
        for (int c = 0; c < 4; c++) Store32(block + 4 * c, chain_[c]);
    }
}

void AesEncryptor::EncryptPadded(Bytes& data) {
    // Extends the caller's buffer with zero bytes up to PaddedSize, and encrypts the whole buffer
    // in place.
    data.resize(PaddedSize(data.size()), 0);
    EncryptCbc(data.data(), data.size());
}

EncryptingSink::~EncryptingSink() { WipeSecret(pending_, sizeof pending_); }

// Fewer than 16 bytes wait in pending_ between calls. For example, with 5 waiting and 30 new
// bytes, filled is 35, 32 bytes are encrypted and sent, and 3 wait.
void EncryptingSink::Put(const uint8_t* data, size_t size) {
    uint8_t chunk[4096];
    while (size > 0) {
        // Gather into chunk: the waiting partial unit first, then as many input bytes as fit.
        size_t filled = pendingSize_;
        std::memcpy(chunk, pending_, pendingSize_);
        // filled is at most 15, so at least 4081 input bytes fit in each pass, and whole never
        // exceeds the chunk's 4096 bytes.
        size_t take = std::min(size, sizeof chunk - filled);
        std::memcpy(chunk + filled, data, take);
        filled += take;
        data += take;
        size -= take;
        size_t whole = filled & ~size_t(15);
        pendingSize_ = filled - whole;
        std::memcpy(pending_, chunk + whole, pendingSize_);
        if (whole > 0) {
            encryptor_.EncryptCbc(chunk, whole);
            target_.Put(chunk, whole);
        }
    }
    // chunk held plain text, so it is wiped before returning.
    WipeSecret(chunk, sizeof chunk);
}

// Must follow the last Put, or up to 15 waiting bytes are never written. A partial unit is
// zero-padded to 16 bytes, and nothing is added when the input was already a multiple of 16.
void EncryptingSink::Finish() {
    if (pendingSize_ == 0) return;
    uint8_t unit[16] = {};
    std::memcpy(unit, pending_, pendingSize_);
    pendingSize_ = 0;
    encryptor_.EncryptCbc(unit, 16);
    target_.Put(unit, 16);
}
