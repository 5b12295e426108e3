#pragma once
// Multi-volume archives: the module is the first volume; further volumes are
// found by name (new scheme: the last digit group counts, "setup.part2.quz";
// old scheme: the extension counts, "setup.q00", "setup.q01", ...).

#include <cstdint>

class ArchiveFile;
class DataPipe;

// Closes the current volume, opens the next one (asking through AskNextVolume
// when it is missing), checks that it is an archive and positions the archive at
// the continuation of the block that was being read. With a pipe, the pipe's
// part counters are set for the new part. false: the volume is missing and the
// previous volume has been reopened at the old position.
bool SwitchToNextVolume(ArchiveFile& archive, DataPipe* pipe, char command);

// Changes name (a 1024-byte buffer) in place into the next volume's name.
// Never writes beyond the buffer: a name that cannot grow is left as it is
// when the increment would need more room.
void MakeNextVolumeName(char* name, bool oldScheme);

// Index of the last digit of the volume number in name (or of the position to
// grow from when the name has no digit).
int32_t FindVolumeNumber(const char* name);
