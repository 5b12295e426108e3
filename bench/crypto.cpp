// Key derivation time and AES-128-CBC decryption throughput, next to
// `openssl enc -d -aes-128-cbc` on the same data (run as a child process on a temporary
// file, with and without its AES instructions). MB = 10^6 bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench_support.hpp"
#include "integrity/aes128.hpp"
#include "integrity/key_derivation.hpp"
#include "quzpack/encryption.hpp"
#include "report_figure.hpp"
#include "unit/integrity/hex.hpp"

namespace {

void BenchDerivation() {
    const uint8_t salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        std::u16string password;
        bool keepInput;
    };
    const Case cases[] = {
        {"11 units + salt, version 36", u"password123", true},
        {"11 units + salt, version 29", u"password123", false},
        {"64 units + salt, version 36", std::u16string(64, u'q'), true},
        {"64 units + salt, version 29", std::u16string(64, u'q'), false},
    };
    std::printf("Key derivation (262144 rounds), best of 5:\n");
    for (const Case& c : cases) {
        double best = 1e30;
        uint8_t key[16], iv[16];
        for (int run = 0; run < 5; run++) {
            auto start = Clock::now();
            DeriveKey((const wchar16*)c.password.data(), (uint32_t)c.password.size(), salt,
                      c.keepInput, key, iv);
            best = std::min(best, Since(start));
        }
        std::printf("  %-30s %8.1f ms\n", c.what, best * 1e3);
    }

    // An archive of 1000 files under one password and salt: one derivation, 999 cache hits.
    WipeKeyCache();
    auto start = Clock::now();
    for (int file = 0; file < 1000; file++) {
        AesCipher cipher;
        cipher.SetupKey("password123", salt, true, false);
    }
    std::printf("  %-30s %8.1f ms\n", "1000 set-ups, one salt", Since(start) * 1e3);
    WipeKeyCache();
}

// Runs argv with env added; returns wall seconds, or a negative value on failure.
double RunChild(const std::vector<std::string>& args, const char* env) {
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (env != nullptr) putenv(const_cast<char*>(env));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return Since(start);
}

void BenchDecryption() {
    const size_t size = 128u << 20;
    std::vector<uint8_t> plain(size);
    std::mt19937_64 rng(99);
    for (auto& b : plain) b = static_cast<uint8_t>(rng());
    const uint8_t key[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                             0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
    const uint8_t iv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

    std::vector<uint8_t> encrypted = plain;
    AesEncryptor(key, iv).EncryptCbc(encrypted.data(), encrypted.size());

    std::printf("AES-128-CBC decryption of %zu MiB, best of 3:\n", size >> 20);
    double best = 1e30;
    std::vector<uint8_t> work;
    for (int run = 0; run < 3; run++) {
        work = encrypted;
        AesCipher cipher;
        cipher.AesInit(key, iv);
        auto start = Clock::now();
        // In 64 KiB reads, as the data pipe decrypts what it has read.
        for (size_t at = 0; at < size; at += 65536) cipher.DecryptInPlace(work.data() + at, 65536);
        best = std::min(best, Since(start));
    }
    std::printf("  %-44s %8.0f MB/s%s\n", "ours (tables computed at run time)", size / best / 1e6,
                work == plain ? "" : "   WRONG RESULT");

    char dir[] = "/tmp/velmora-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        std::printf("  openssl: no temporary folder\n");
        return;
    }
    const std::string in = std::string(dir) + "/cipher.bin", out = std::string(dir) + "/plain.bin";
    if (!WriteFile(in, encrypted)) {
        std::printf("  openssl: cannot write %s\n", in.c_str());
    } else {
        // Timed runs discard the output; one more run writes it to check that both agree.
        const std::vector<std::string> args = {
            "openssl",     "enc", "-d", "-aes-128-cbc", "-nopad",   "-K", ToHex(key, 16), "-iv",
            ToHex(iv, 16), "-in", in,   "-out",         "/dev/null"};
        std::vector<std::string> checked = args;
        checked.back() = out;
        const std::vector<std::string> empty = {
            "openssl", "enc",         "-d",  "-aes-128-cbc", "-nopad", "-K",       ToHex(key, 16),
            "-iv",     ToHex(iv, 16), "-in", "/dev/null",    "-out",   "/dev/null"};
        struct Variant {
            const char* what;
            const char* env;
        };
        // OPENSSL_ia32cap masks: bit 57 AES-NI, bit 41 SSSE3 (vector-permute AES), bit 33
        // PCLMULQDQ.
        const Variant variants[] = {
            {"openssl enc -d (default: AES-NI)", nullptr},
            {"openssl enc -d without AES-NI (vpaes)", "OPENSSL_ia32cap=~0x200000200000000"},
            {"openssl enc -d without AES-NI, SSSE3 (tables)", "OPENSSL_ia32cap=~0x200020200000000"},
        };
        for (const Variant& v : variants) {
            double startup = 1e30, total = 1e30;
            for (int run = 0; run < 3; run++) {
                startup = std::min(startup, RunChild(empty, v.env));
                total = std::min(total, RunChild(args, v.env));
            }
            if (total < 0 || startup < 0) {
                std::printf("  %-44s failed to run\n", v.what);
                continue;
            }
            // The start-up of the process is also shown taken out.
            unlink(out.c_str());
            bool same = RunChild(checked, v.env) >= 0 && ReadFile(out) == plain;
            std::printf("  %-44s %8.0f MB/s (%.0f MB/s less start-up)%s\n", v.what,
                        size / total / 1e6, size / std::max(total - startup, 1e-9) / 1e6,
                        same ? "" : "   OUTPUT DIFFERS");
            // Our AES uses no processor extension: its fair anchor is openssl's table code.
            if (v.env != nullptr &&
                std::string(v.env).find("0x200020200000000") != std::string::npos)
                ReportFigure("integrity", "AES-128-CBC decryption", size / best / 1e6, "MB/s",
                             "openssl, tables", size / std::max(total - startup, 1e-9) / 1e6, true);
        }
    }
    unlink(in.c_str());
    unlink(out.c_str());
    rmdir(dir);
}

}  // namespace

int main() {
    BenchDerivation();
    BenchDecryption();
    return 0;
}
