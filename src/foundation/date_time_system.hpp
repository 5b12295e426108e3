#pragma once
// The platform half of the time conversions (win32/ and posix/date_time_system.cpp).

#include <cstdint>

#include "foundation/date_time.hpp"

// Year..second and remainder of a checked local time as a UTC file time; 0 on failure.
uint64_t LocalFieldsToFileTime(const DateTime& time);
