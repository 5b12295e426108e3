#include "password_source.hpp"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "encryption.hpp"
#include "name_encoding.hpp"
#include "pack_error.hpp"

namespace {

// Reads one line from the terminal with echo off.
std::string AskOnTerminal(int tty, const char* prompt) {
    ssize_t ignored = ::write(tty, prompt, std::strlen(prompt));
    (void)ignored;
    struct termios saved;
    const bool isTerminal = ::tcgetattr(tty, &saved) == 0;
    if (isTerminal) {
        struct termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(tty, TCSAFLUSH, &quiet);
    }
    std::string line;
    char c;
    bool ended = false;
    for (;;) {
        ssize_t n = ::read(tty, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c == '\n') {
            ended = true;
            break;
        }
        if (c != '\r') line.push_back(c);
        if (line.size() > 4096) break;
    }
    if (isTerminal) ::tcsetattr(tty, TCSAFLUSH, &saved);
    if (!ended && line.empty()) throw PackError("no password given");
    return line;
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
    for (char16_t u : wide)
        if (u < 0x20 || u == 0x7F) return "the password contains a control character";
    return std::string();
}

std::string ObtainPassword(const std::string& envName, bool confirm) {
    std::string password;
    if (!envName.empty()) {
        const char* value = std::getenv(envName.c_str());
        if (value == nullptr || *value == '\0')
            throw PackError("the environment variable " + envName + " holds no password");
        password = value;
    } else {
        int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty < 0)
            throw PackError("no terminal to ask for the password; use --password-env NAME");
        try {
            password = AskOnTerminal(tty, "Enter password: ");
            if (confirm) {
                std::string again = AskOnTerminal(tty, "Reenter password: ");
                const bool same = again == password;
                WipePassword(again);
                if (!same) throw PackError("the passwords do not match");
            }
        } catch (...) {
            WipePassword(password);
            ::close(tty);
            throw;
        }
        ::close(tty);
    }
    std::string problem = CheckPassword(password);
    if (!problem.empty()) {
        WipePassword(password);
        throw PackError(problem);
    }
    return password;
}

void WipePassword(std::string& password) {
    volatile char* p = password.empty() ? nullptr : &password[0];
    for (size_t i = 0; i < password.size(); ++i) p[i] = 0;
    password.clear();
}
