#pragma once
// Volume names, computed exactly as the self-extractor computes the name of the volume
// that follows the one it is reading, so that the names written are the names looked for.
//   new scheme: the last digit group counts   setup.part1.quz -> setup.part2.quz
//   old scheme: the extension counts          setup.quz -> setup.q00 -> ... -> setup.q99 -> setup.r00
// A first volume named .exe or .sfx continues with .quz.

#include <string>

// The name of the first volume: as given for the old scheme; for the new scheme the
// given name with ".part1" before its extension (".quz" when it has none), unless the
// name already ends in ".partN".
std::string FirstVolumeName(const std::string& archive, bool oldScheme);

// The next volume's name (MakeNextVolumeName of the reader).
std::string NextVolumeName(const std::string& name, bool oldScheme);

// Index of the last digit of the volume number (FindVolumeNumber of the reader).
size_t FindVolumeNumberAt(const std::string& name);

// Whether the name part of name holds a digit (a new-scheme name needs one to count).
bool NameHasDigit(const std::string& name);
