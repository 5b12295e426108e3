#pragma once
// The user-interface operations (foundation/ui_operations.hpp) of quzpack t and x: the
// module's reader and decoders run inside the packer, which asks nothing. Entry lines go
// to standard output, errors to standard error, a progress line to a terminal. The
// password is the one given on the packer's command line; without one an encrypted
// archive is refused. An existing file is replaced or kept as the command line says, or
// refused with an error. Volumes are looked for only where the module looks by itself.

enum class ExistingFiles { Refuse, Replace, Keep };

struct ReaderUiSettings {
    bool quiet = false;    // no entry lines, no progress line, no summary
    bool testing = false;  // entries are tested ("Testing NAME"), nothing is written
    ExistingFiles existing = ExistingFiles::Refuse;
};

// Before the run: the settings, and the progress line when the outputs are a terminal.
void StartReaderUi(const ReaderUiSettings& settings);
// After the run: the progress line is removed.
void EndReaderUi();
