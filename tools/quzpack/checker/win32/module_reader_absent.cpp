// The Windows packer has no console front end of the module to read archives with:
// t and x say so and end as a command line not understood.
#include "quzpack/checker/module_reader.hpp"

#include <iostream>

#include "quzpack/pack_error.hpp"

namespace {

int Absent() {
    std::cerr << "quzpack: t and x read archives with the Linux module's reader: use the Linux packer\n";
    return PackExit::Usage;
}

}  // namespace

int TestWithModule(const std::string&, const std::string&) { return Absent(); }

int ExtractWithModule(const std::string&, const std::string&, const std::string&, bool) { return Absent(); }
