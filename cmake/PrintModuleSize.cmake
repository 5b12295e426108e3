# cmake -DMODULE=<file> -P PrintModuleSize.cmake: reports the size of a built module.
# The archive must start within the first 524,279 bytes of a self-extractor.
file(SIZE "${MODULE}" bytes)
math(EXPR kib "(${bytes} + 1023) / 1024")
get_filename_component(name "${MODULE}" NAME)
message(NOTICE "${name}: ${bytes} bytes (${kib} KiB)")
