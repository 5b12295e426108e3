#pragma once
// Passwords for encryption and for reading encrypted headers: asked on the terminal with
// echo off, or taken from an environment variable the user names. Never from the command
// line, never logged.

#include <string>

// The rules the self-extractor's password handling implies: 1 to 127 bytes (its prompt
// takes no more) and at most 126 UTF-16 units (127 would not convert completely in the
// key derivation), valid UTF-8, no control characters. Empty text when acceptable,
// otherwise the reason.
std::string CheckPassword(const std::string& password);

// From the environment variable when envName is given, otherwise from the terminal
// (asked twice when confirm is set). Throws PackError.
std::string ObtainPassword(const std::string& envName, bool confirm);

// Overwrites the characters before the string is released.
void WipePassword(std::string& password);
