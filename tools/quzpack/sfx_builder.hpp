#pragma once
// Self-extractors: a copy of the module followed by the archive. For a multi-volume
// archive the first volume becomes the self-extractor and the further volumes are copied
// beside it under the names the module will look for (computed from the output's name:
// setup.exe is followed by setup.part2.quz ..., or by setup.q00 ... in the old scheme).

#include <string>
#include <vector>

#include "archive/format_constants.hpp"

struct SfxRequest {
    std::string module;   // empty: the "sfx" next to the quzpack binary
    std::string archive;  // the archive, or its first volume
    std::string output;
    bool admin = false;         // Windows module: ask for administrator rights when run
    bool overwrite = false;     // existing outputs may be replaced
    std::string password;       // to read encrypted headers (finding the volumes); may be empty
    std::string languageTable;  // translation table placed between module and archive; may be empty
};

// The last offset at which the module finds a translation table's marker.
size_t LastTableStart();

// The archive must start within this many bytes of the self-extractor.
const size_t kMaxModuleSize = kSfxLastArchiveStart;

// Throws PackError. Returns the names written, the self-extractor first; warnings (when
// given) gets what the caller should tell the user.
std::vector<std::string> BuildSelfExtractor(const SfxRequest& request,
                                            std::vector<std::string>* warnings = nullptr);

// The default module: "sfx" in the folder of the running quzpack.
std::string DefaultModulePath();

// Rewrites the manifest's requestedExecutionLevel from asInvoker to requireAdministrator
// in place. The manifest must leave room for the longer word: at least 11 spaces after
// level="asInvoker". Returns false when the module has no such manifest.
bool RequestAdministrator(std::string& module);
