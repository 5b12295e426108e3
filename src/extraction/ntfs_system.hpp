#pragma once
// What the system offers for NT security descriptors and alternate data streams. The
// win32/ half answers from the running system; the posix/ half has neither.

#include <cstdint>

#include "foundation/strings.hpp"

// Security information bits of a descriptor that is set on a file.
const uint32_t kSecurityOwner = 0x01;
const uint32_t kSecurityGroup = 0x02;
const uint32_t kSecurityDacl = 0x04;
const uint32_t kSecuritySacl = 0x08;

// Security descriptors can be set on files (the wide file API is there).
bool SystemHasSecurityData();
// "file:stream" names open alternate data streams.
bool SystemHasStreams();

// Enables the privileges that setting a complete descriptor needs (security and
// restore); true when the security privilege, which the system access list needs,
// was really granted.
bool EnableSecurityPrivileges();

// Sets the parts of a self-relative descriptor named by information on a file or folder
// (wide name when the system takes wide names and it is given, else the narrow one).
bool SetSecurityOf(const char* name, const wchar16* wideName, uint32_t information,
                   const uint8_t* descriptor, uint32_t size);
