#pragma once
// The packer reports failures by throwing PackError: every failure ends the run (the
// archive being written is removed), and main turns the message into "quzpack: ..." and
// a non-zero exit code.

#include <stdexcept>
#include <string>

class PackError : public std::runtime_error {
public:
    explicit PackError(const std::string& message) : std::runtime_error(message) {}
};

// Process exit codes of quzpack.
namespace PackExit {
const int Success = 0;
const int Warning = 1;  // the archive was written, with warnings on standard error
const int Failure = 2;  // nothing was written (or a partial output was removed)
const int Usage = 7;    // the command line could not be understood
}  // namespace PackExit
