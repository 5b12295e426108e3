#pragma once
// Volume names. The name of each further volume is computed by the module's own rule
// (MakeNextVolumeName), so the names written are exactly the names the self-extractor
// looks for:
//   new scheme: the last digit group counts   setup.part1.quz -> setup.part2.quz
//               (a name without a number is the first volume: setup.exe -> setup.part2.quz)
//   old scheme: the extension counts          setup.quz -> setup.q00 -> ... -> setup.q99 ->
//   setup.r00
// A first volume named .exe or .sfx continues with .quz.

#include <string>

// The name of the first volume: as given for the old scheme; for the new scheme the
// given name with ".part1" before its extension (".quz" when it has none), unless the
// name already ends in ".partN".
std::string FirstVolumeName(const std::string& archive, bool oldScheme);

// The next volume's name (the module's MakeNextVolumeName). Throws PackError when the
// name is too long for the module.
std::string NextVolumeName(const std::string& name, bool oldScheme);
