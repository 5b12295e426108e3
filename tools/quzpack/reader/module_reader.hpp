#pragma once
// quzpack t and x: the archive read by the module's own reader and decoders (the
// extraction layer, with the user-interface operations of reader_ui.hpp), so that what the
// packer wrote is checked by what will unpack it. Setup programs and the rest of a
// script are never run. The exit codes are the module's.

#include <string>

#include "quzpack/reader/reader_ui.hpp"

struct ReaderRequest {
    std::string archive;      // UTF-8, as given on the command line
    std::string destination;  // x: made when missing; empty for t
    std::string password;     // empty: an encrypted archive is refused
    ReaderUiSettings ui;
};

// Tests every entry; nothing is written.
int TestWithModule(const ReaderRequest& request);

// Extracts into the destination: the module enters it and writes every name below it,
// reduced as the module reduces names, so that nothing lands outside it.
int ExtractWithModule(const ReaderRequest& request);
