// Shared pieces of the script and program-runner tests: a clean settings record, a
// dialog record standing in for the start dialog, and guards for the environment and the
// current folder (both process-wide, so every test puts them back).
#pragma once

#include "extraction/settings.hpp"
#include "foundation/memory.hpp"
#include "support/ui_recorder.hpp"
#include "setup/posix/dialog_record.hpp"
#include "setup/script.hpp"
#include "foundation/ui_operations.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// Sets an environment variable for one scope (unset when value is null).
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        const char* old = getenv(name);
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        if (hadOld_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::string old_;
    bool hadOld_ = false;
};

// Enters a folder (system form) for one scope.
class FolderGuard {
public:
    explicit FolderGuard(const std::string& systemPath) {
        char buffer[4096];
        old_ = getcwd(buffer, sizeof(buffer)) != nullptr ? buffer : "/";
        EXPECT_EQ(chdir(systemPath.c_str()), 0) << systemPath;
    }
    ~FolderGuard() { EXPECT_EQ(chdir(old_.c_str()), 0); }

private:
    std::string old_;
};

inline void ResetScriptState() {
    MemFree(sfxSettings.displayText);
    MemFree(sfxSettings.licenseText);
    std::memset(&sfxSettings, 0, sizeof(sfxSettings));
    Recorder().Reset();  // clears the shared user-interface state too
}

// A start dialog that records the questions it is asked and answers from a list.
struct TestDialog {
    DialogRecord record;
    std::vector<std::string> questions;  // "question|caption"
    std::vector<bool> answers;           // used in order; No when used up

    TestDialog() {
        std::memset(&record, 0, sizeof(record));
        record.askYesNo = &TestDialog::Ask;
        record.askContext = this;
    }
    void* Window() { return &record; }
    std::vector<std::string> Choices() const {
        return std::vector<std::string>(record.choices, record.choices + record.choiceCount);
    }

    static bool Ask(void* context, const char* question, const char* caption) {
        TestDialog* self = static_cast<TestDialog*>(context);
        self->questions.push_back(std::string(question) + "|" + caption);
        if (self->answers.empty()) return false;
        bool answer = self->answers.front();
        self->answers.erase(self->answers.begin());
        return answer;
    }
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override { ResetScriptState(); }
    void TearDown() override { ResetScriptState(); }
};
