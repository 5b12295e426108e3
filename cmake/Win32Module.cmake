# The Windows module: build/<dir>/sfx.exe and sfx-admin.exe, 32-bit GUI programs made of
# src/frontend/win32_gui (start-up, dialogs, the user-interface operations), the resources
# and the core libraries. They carry no C++ runtime and no C library: their own entry
# point, the memory functions and allocation operators of runtime.cpp, the 64-bit division
# of integer_division.cpp, the system's DLLs, and libgcc for the stack probes of code
# outside the layers.
#
# The variants differ only in their manifest's execution level. sfx.exe runs as the
# invoking user; sfx-admin.exe asks for elevation. Without a stated level Windows would
# elevate any program named like an installer ("setup.exe"). sfx.exe's level is padded
# with blanks, so that `quzpack sfx --admin` can rewrite it in place; the result is then
# byte for byte sfx-admin.exe.

enable_language(RC)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The module's size budget in bytes (112 KiB): the archive must start within the first
# 524,272 bytes of a self-extractor, and a small module downloads and starts fast.
set(VELMORA_MODULE_BUDGET 114688 CACHE STRING "Largest size of sfx.exe in bytes")

# Without -fdata-sections: with it GCC puts zero-initialised data into .data$ sections,
# which take room in the file instead of .bss. Without the frame pointer (which mingw
# keeps by default) every function is a few bytes shorter and has one more register.
#
# Without stack probes: GCC then passes arguments with pushes instead of stores into a
# reserved area, which makes the code about 6% smaller. A probe lets a frame larger than
# a page (the name buffers make several) step over the stack's guard page safely; with
# the whole stack committed when a thread starts there is no guard page to step over,
# so every program of this build that links these libraries commits its stack whole
# (1 MiB, the usual reserve of a Windows program).
#
# -Oz after the build type's -Os: the smallest code, at some speed. The loops that data
# runs through (decoders, filters, checksums, ciphers) stay at -Os.
set(VELMORA_SIZE_FLAGS -Oz -fomit-frame-pointer -mno-stack-arg-probe -fno-asynchronous-unwind-tables
    -fno-unwind-tables -ffunction-sections)
set(velmora_hot_sources archive/data_pipe.cpp decompression/bit_reader.cpp
    decompression/filter_vm_run.cpp decompression/huffman.cpp decompression/lz_decoder.cpp
    decompression/lz_filter_flush.cpp decompression/lz_ppm_blocks.cpp decompression/lz_window.cpp
    decompression/ppm_allocator.cpp decompression/ppm_model.cpp decompression/standard_filters.cpp
    foundation/crc32.cpp integrity/aes128.cpp integrity/sha1.cpp)
foreach(source ${velmora_hot_sources})
    set_source_files_properties(${PROJECT_SOURCE_DIR}/src/${source} PROPERTIES COMPILE_OPTIONS -Os)
endforeach()
string(APPEND CMAKE_EXE_LINKER_FLAGS " -Xlinker --stack=0x100000,0x100000")
foreach(lib ${VELMORA_LAYERS})
    target_compile_options(${lib} PRIVATE ${VELMORA_SIZE_FLAGS})
endforeach()

velmora_user_interface(velmora_win32_module ${PROJECT_SOURCE_DIR}/src/frontend/win32_gui
    ${VELMORA_FRONTEND_HELPERS})
target_compile_options(velmora_win32_module PRIVATE ${VELMORA_SIZE_FLAGS})
# The memory functions must not be compiled into calls to themselves.
set_source_files_properties(${PROJECT_SOURCE_DIR}/src/frontend/win32_gui/runtime.cpp PROPERTIES
    COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns")

set(velmora_system_libraries kernel32 user32 gdi32 comctl32 comdlg32 shell32 advapi32 ole32 oleaut32 uuid gcc)
set(velmora_resource_dir ${PROJECT_SOURCE_DIR}/src/resources)
set(velmora_generated_dir ${CMAKE_BINARY_DIR}/module_resources)

# One module per execution level. LEVEL_PADDING keeps both manifests the same length.
function(velmora_module target level padding)
    set(EXECUTION_LEVEL ${level})
    set(LEVEL_PADDING "${padding}")
    configure_file(${velmora_resource_dir}/sfx.manifest.in ${velmora_generated_dir}/${target}.manifest.full @ONLY)
    # Without comments, indentation and line breaks (the level's padding stays: it lies
    # within one line).
    file(READ ${velmora_generated_dir}/${target}.manifest.full manifest)
    string(REGEX REPLACE "<!--[^>]*-->" "" manifest "${manifest}")
    string(REGEX REPLACE ">[\r\n][ \r\n]*<" "><" manifest "${manifest}")
    string(REGEX REPLACE "[\r\n][ \r\n]*" " " manifest "${manifest}")
    string(STRIP "${manifest}" manifest)
    file(WRITE ${velmora_generated_dir}/${target}.manifest.new "${manifest}")
    configure_file(${velmora_generated_dir}/${target}.manifest.new ${velmora_generated_dir}/${target}.manifest COPYONLY)
    file(WRITE ${velmora_generated_dir}/${target}.rc.new
        "#include \"module.rc\"\n1 24 \"${target}.manifest\"\n")
    configure_file(${velmora_generated_dir}/${target}.rc.new ${velmora_generated_dir}/${target}.rc COPYONLY)

    add_executable(${target} WIN32 $<TARGET_OBJECTS:velmora_win32_module> ${velmora_generated_dir}/${target}.rc)
    set_source_files_properties(${velmora_generated_dir}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${velmora_resource_dir}/module.rc;${velmora_resource_dir}/dialogs.rc;${velmora_resource_dir}/strings.rc;${velmora_resource_dir}/resource_ids.h;${velmora_resource_dir}/app.ico;${velmora_resource_dir}/panel.bmp;${velmora_generated_dir}/${target}.manifest")
    target_include_directories(${target} PRIVATE ${velmora_resource_dir} ${velmora_generated_dir})
    target_link_libraries(${target} PRIVATE velmora_setup ${velmora_system_libraries})
    # A fixed image base: the module is never loaded elsewhere, so it carries no
    # relocation table.
    target_link_options(${target} PRIVATE -nostdlib -nostartfiles -Wl,-e,_ModuleEntry -Wl,--subsystem,windows
        -Wl,--gc-sections -Wl,--no-insert-timestamp -s -Wl,-Map=${CMAKE_BINARY_DIR}/${target}.map
        -Wl,--disable-dynamicbase -Wl,--disable-reloc-section)
    # Where the bytes go, per section and per library; the build fails above the budget.
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/module_size_report.py $<TARGET_FILE:${target}>
            ${CMAKE_BINARY_DIR}/${target}.map ${VELMORA_MODULE_BUDGET} ${CMAKE_OBJDUMP}
        VERBATIM)
endfunction()

velmora_module(sfx asInvoker "           ")
velmora_module(sfx-admin requireAdministrator "")

# A helper of the end-to-end tests: lists a window's controls with their texts and places.
add_executable(window_probe ${PROJECT_SOURCE_DIR}/tests/e2e/win32/tools/window_probe.cpp)
