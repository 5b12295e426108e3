// Finding and decoding the translation table stored in the module file, ahead of the
// appended archive. Both modules load it at start-up; Translate then reads messageTable.
#pragma once

#include <cstdint>

// Read steps of the marker search, their size and their overlap: the search covers about
// the first 512 KiB of the file.
constexpr int32_t kTableSearchSteps = 64;
constexpr int32_t kTableSearchStep = 8192;
constexpr int32_t kTableSearchOverlap = 16;
// Bytes taken from the marker on, and the spare room behind them.
constexpr int32_t kTableMaxSize = 65536;
constexpr int32_t kTableBufferSize = kTableMaxSize + 1024;

// Fills messageTable from the table in the file (a name without a folder is looked for
// beside the running module). Any failure leaves the table empty, silently.
void LoadMessageTable(const char* fileName);

// Where the table's marker starts in data[0..size): the result of one read step's scan.
// Returns the offset, -1 when an archive signature comes first or nothing is found
// (*stop tells the two apart: true when the search must end).
int32_t ScanForTableMarker(const uint8_t* data, int32_t size, bool* stop);

// Decodes size bytes of a stored table in place (escapes, line breaks to 0x0C), stopping
// at a zero byte; terminates the result and returns its length.
int32_t DecodeMessageTable(char* text, int32_t size);

// Frees the loaded table (tests).
void FreeMessageTable();
