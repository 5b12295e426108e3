// Simple one-to-one case mapping for the scripts names are most often written in
// (Latin-1, Latin Extended-A, Greek, Cyrillic); other characters map to themselves.
#pragma once

#include <cstdint>

uint32_t LowerCaseOf(uint32_t codePoint);
uint32_t UpperCaseOf(uint32_t codePoint);
