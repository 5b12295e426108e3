/*
 * Obtains and checks encryption passwords. ObtainPassword takes one from a named environment
 * variable, or else from hidden terminal prompts through Ask. It then runs the password through
 * CheckPassword and throws PackError with the reason when the check fails. On each failure path,
 * every copy it drops is zeroed by WipePassword before the exception leaves, including the
 * confirmation entry.
 */
#include "password_source.hpp"

#include "encryption.hpp"
#include "name_encoding.hpp"
#include "pack_error.hpp"
#include "packer_platform.hpp"

namespace {

// NoInput means input ended before any character; it leaves the switch and reaches the "no
// password given" error below.
std::string Ask(const char* prompt) {
    std::string line;
    switch (packer_platform::AskHidden(prompt, line)) {
    case packer_platform::PromptResult::Answered:
        return line;
    case packer_platform::PromptResult::NoTerminal:
        throw PackError("no terminal to ask for the password; use --password-env NAME");
    case packer_platform::PromptResult::NoInput:
        break;
    }
    throw PackError("no password given");
}

}  // namespace

std::string CheckPassword(const std::string& password) {
    if (password.empty()) return "the password is empty";
    // The module's limit: what its password buffer holds (never more UTF-16 units than
    // bytes, so the key derivation takes all of it).
    if (password.size() > kMaxPasswordBytes)
        return "the password is longer than " + std::to_string(kMaxPasswordBytes) + " bytes";
    std::u16string wide;
    if (!Utf8ToUtf16(password, wide)) return "the password is not valid UTF-8";
    // The check runs on UTF-16 units; surrogate halves of characters beyond the BMP are far above
    // 0x20, so they pass.
    for (char16_t u : wide)
        if (u < 0x20 || u == 0x7F) return "the password contains a control character";
    return std::string();
}

std::string ObtainPassword(const std::string& envName, bool confirm) {
    std::string password;
    if (!envName.empty()) {
        if (!packer_platform::GetEnvironment(envName, password) || password.empty())
            throw PackError("the environment variable " + envName + " holds no password");
    } else {
        password = Ask("Enter password: ");
        if (confirm) {
            std::string again;
            // If the second prompt throws, the first entry is zeroed before the exception is
            // rethrown.
            try {
                again = Ask("Reenter password: ");
            } catch (...) {
                WipePassword(password);
                throw;
            }
            const bool same = again == password;
            WipePassword(again);
            if (!same) {
                WipePassword(password);
                throw PackError("the passwords do not match");
            }
        }
    }
    std::string problem = CheckPassword(password);
    if (!problem.empty()) {
        WipePassword(password);
        throw PackError(problem);
    }
    return password;
}

void WipePassword(std::string& password) {
    // Stores through a volatile pointer cannot be dropped as dead writes, even though clear()
    // follows at once.
    volatile char* p = password.empty() ? nullptr : &password[0];
    for (size_t i = 0; i < password.size(); ++i) p[i] = 0;
    password.clear();
}
