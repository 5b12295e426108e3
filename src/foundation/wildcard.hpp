// Case-insensitive wildcard matching of archived names against masks.
#pragma once

// Whether the whole name matches the whole mask ('*' and '?'; "*.*" also matches names
// without a dot, a trailing ".ext" part of the mask may stand for a missing extension).
bool WildcardMatch(const char* mask, const char* name);

// Whether the mask (a path that may hold wildcards) selects the archived path name: a
// mask naming a folder selects everything inside it; a mask with a wildcard in its name
// part applies in its folder and all folders below. Names whose name part begins with
// "__quz_" are selected only by a mask naming them or their folder outright.
bool MatchPath(const char* mask, const char* name);
