#pragma once
// Multi-volume archives: the module is the first volume; further volumes are
// found by name (new scheme: the last digit group counts, "setup.part2.quz";
// old scheme: the extension counts, "setup.q00", "setup.q01", ...).

#include <cstdint>

#include "foundation/strings.hpp"

class ArchiveFile;
class DataPipe;

// Closes the current volume, opens the next one (asking through AskNextVolume
// when it is missing), checks that it is an archive and positions the archive at
// the continuation of the block that was being read. With a pipe, the pipe's
// part counters are set for the new part. false: the volume is missing and the
// previous volume has been reopened at the old position, or (without a pipe) the
// next volume holds no further block.
bool SwitchToNextVolume(ArchiveFile& archive, DataPipe* pipe);

// Changes name (a 1024-byte buffer) in place into the next volume's name. Only
// the name part counts (digits in folder names are never touched); a name part
// without digits gets the number 2 in the new scheme ("setup.exe" ->
// "setup.part2.quz"). false, with the name unchanged, when the next name would
// not fit the buffer.
bool MakeNextVolumeName(char* name, bool oldScheme);

// Index of the last digit of the volume number in name (the start when the name
// has no digit).
int32_t FindVolumeNumber(const char* name);
