#pragma once
// quzpack t and x: the archive read by the module's own reader and decoders (the
// extraction layer with the console's prompts), so that what the packer wrote is checked
// by what will unpack it. The exit codes are the module's.

#include <string>

// Tests every entry; nothing is written. password: for encrypted data or headers ("" to
// ask on the terminal when needed).
int TestWithModule(const std::string& archive, const std::string& password);

// Extracts into destination (made when missing); names that would reach outside it are
// reduced as the module reduces them. overwrite: replace existing files without asking.
int ExtractWithModule(const std::string& archive, const std::string& destination,
                      const std::string& password, bool overwrite);
