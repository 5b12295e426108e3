#pragma once
// The version of the module and the packer, shown by their --version.
const char kProductName[] = "Velmora SFX";
const char kProductVersion[] = "1.0.0";
