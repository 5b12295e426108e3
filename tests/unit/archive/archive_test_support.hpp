#pragma once
// Shared fixture of the archive tests: a scratch folder for hand-built archives, the
// recorder's lines and the exit code, reset before every test.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/error_reporter.hpp"
#include "foundation/crc32.hpp"
#include "support/archive_bytes.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_recorder.hpp"

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillCrc32Table();
        ResetUi();
    }

    static void ResetUi() {
        Recorder().Reset();
        errorReporter.Reset();
    }

    // Writes the bytes into the scratch folder; the module-form path.
    std::string WriteFile(const std::string& name, const archive_bytes::Bytes& bytes) {
        dir.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        return dir.Join(name);
    }

    static std::vector<std::string> ErrorLines() { return Recorder().ErrorLines(); }
    static bool HasError(const std::string& text) {
        std::vector<std::string> errors = ErrorLines();
        return std::find(errors.begin(), errors.end(), text) != errors.end();
    }
    static int ExitCodeNow() { return errorReporter.exitCode; }

    static std::u16string Wide(const wchar16* text) {
        std::u16string out;
        for (; *text != 0; ++text) out.push_back(static_cast<char16_t>(*text));
        return out;
    }

    TempDir dir;
};
