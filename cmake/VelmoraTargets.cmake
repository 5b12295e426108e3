# Executables: the modules, the packer, the tests, the benchmarks and the fuzz targets.

# velmora_link_module(target ui): a program made of one user-interface implementation and
# the layers (the top layer brings those below it).
function(velmora_link_module target ui)
    target_link_libraries(${target} PRIVATE ${ui} velmora_setup)
endfunction()

# --- user-interface implementations (chosen at link time) --------------------------------
velmora_user_interface(velmora_ui_recorder ${PROJECT_SOURCE_DIR}/tests/support ${VELMORA_FRONTEND_HELPERS})
if(NOT WIN32)
    velmora_user_interface(velmora_ui_console ${PROJECT_SOURCE_DIR}/src/frontend/posix_console
        ${VELMORA_FRONTEND_HELPERS})
endif()

# --- GoogleTest ---------------------------------------------------------------------------
if(WIN32)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(VELMORA_GTEST gtest gtest_main)
else()
    find_package(GTest REQUIRED)
    set(VELMORA_GTEST GTest::gtest GTest::gtest_main)
endif()

enable_testing()

# Test folders built into unit_tests, one per layer (and the packer's). The Win32 build runs
# the lower layers' suites and the packer's as 32-bit code under Wine. A test that only
# makes sense on one platform sits in the folder's posix/ or win32/ subfolder.
set(VELMORA_TEST_DIRS foundation integrity archive decompression extraction setup frontend quzpack)
if(WIN32)
    set(VELMORA_TEST_DIRS foundation integrity archive decompression quzpack)
endif()

set(all_tests)
foreach(dir ${VELMORA_TEST_DIRS})
    file(GLOB dir_tests CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/unit/${dir}/*.cpp
        ${PROJECT_SOURCE_DIR}/tests/unit/${dir}/${VELMORA_PLATFORM}/*.cpp)
    if(dir_tests)
        list(APPEND all_tests ${dir_tests})
    endif()
endforeach()
if(NOT all_tests)
    set(all_tests ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
endif()
add_executable(unit_tests ${all_tests} ${PROJECT_SOURCE_DIR}/tests/unit/fresh_ui_per_test.cpp)
velmora_link_module(unit_tests velmora_ui_recorder)
target_link_libraries(unit_tests PRIVATE ${VELMORA_GTEST})
target_include_directories(unit_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(unit_tests PRIVATE quzpack_core)
add_test(NAME unit_tests COMMAND unit_tests)

# --- the packer -----------------------------------------------------------------------------
# The portable sources and the platform half (tools/quzpack/posix or win32) behind
# packer_platform.hpp. On Windows quzpack.exe is a 32-bit console program built by the
# same cross toolchain as the module; it finds sfx.exe beside it.
file(GLOB quzpack_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/quzpack/*.cpp
    ${PROJECT_SOURCE_DIR}/tools/quzpack/${VELMORA_PLATFORM}/*.cpp)
list(FILTER quzpack_sources EXCLUDE REGEX ".*/main\\.cpp$")
if(NOT quzpack_sources)
    set(quzpack_sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
endif()
# The shipped translation tables, compiled in (tools/quzpack/shipped_translations.hpp).
file(GLOB shipped_tables CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/translations/*.txt)
set(shipped_source ${CMAKE_BINARY_DIR}/generated/shipped_translations.cpp)
add_custom_command(OUTPUT ${shipped_source}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${shipped_source}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedTranslations.cmake
    DEPENDS ${shipped_tables} ${PROJECT_SOURCE_DIR}/cmake/EmbedTranslations.cmake
    COMMENT "Building the shipped translation tables into the packer")
list(APPEND quzpack_sources ${shipped_source})
add_library(quzpack_core STATIC ${quzpack_sources})
target_include_directories(quzpack_core PUBLIC ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/src)
# The packer shares the format's pure rules with the module (CRC-32, key derivation,
# volume names) and the PPMd model and allocator; nothing that talks to the user
# interface is linked in.
target_link_libraries(quzpack_core PUBLIC velmora_decompression)
if(WIN32)
    # The wide command line (shell32) and the system's random source (bcrypt).
    target_link_libraries(quzpack_core PUBLIC shell32 bcrypt)
endif()
if(EXISTS ${PROJECT_SOURCE_DIR}/tools/quzpack/main.cpp)
    # t and x read archives with the module's own reader and decoders: the packer links the
    # extraction layer (never setup or a front end) with its own user-interface operations
    # (tools/quzpack/reader), which ask nothing and never run a program.
    file(GLOB quzpack_reader CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/quzpack/reader/*.cpp)
    add_executable(quzpack ${PROJECT_SOURCE_DIR}/tools/quzpack/main.cpp ${quzpack_reader})
    target_include_directories(quzpack PRIVATE ${PROJECT_SOURCE_DIR}/tools)
    target_link_libraries(quzpack PRIVATE quzpack_core velmora_extraction)
    if(WIN32)
        # Up to 4 GiB of address space on 64-bit Windows: the encoder holds a whole file.
        target_link_options(quzpack PRIVATE -Wl,--large-address-aware -Wl,--no-insert-timestamp -s)
    endif()
endif()

# --- the modules ----------------------------------------------------------------------------
if(NOT WIN32)
    add_executable(sfx ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    velmora_link_module(sfx velmora_ui_console)
    # The appended archive must start within the first 524,279 bytes of a self-extractor:
    # the module is linked without symbols (the libraries keep theirs for the tests).
    target_link_options(sfx PRIVATE -s)
endif()
if(WIN32 AND EXISTS ${PROJECT_SOURCE_DIR}/cmake/Win32Module.cmake)
    include(${PROJECT_SOURCE_DIR}/cmake/Win32Module.cmake)
endif()

# --- end-to-end tests: every tests/e2e/*.sh gets the build folder ---------------------------
if(NOT WIN32)
    file(GLOB e2e_scripts CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/e2e/*.sh)
    foreach(script ${e2e_scripts})
        get_filename_component(stem ${script} NAME_WE)
        add_test(NAME e2e_${stem} COMMAND sh ${script} ${CMAKE_BINARY_DIR})
    endforeach()
endif()

# --- benchmarks: bench/<name>.cpp becomes bench_<name> ------------------------------------------
if(NOT WIN32)
    find_package(ZLIB)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/bench/*.cpp)
    foreach(src ${bench_sources})
        get_filename_component(stem ${src} NAME_WE)
        add_executable(bench_${stem} ${src})
        target_link_libraries(bench_${stem} PRIVATE quzpack_core)
        velmora_link_module(bench_${stem} velmora_ui_recorder)
        target_include_directories(bench_${stem} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
        if(ZLIB_FOUND)
            target_link_libraries(bench_${stem} PRIVATE ZLIB::ZLIB)
            target_compile_definitions(bench_${stem} PRIVATE HAVE_ZLIB=1)
        endif()
    endforeach()
endif()

# --- fuzz targets: fuzz/fuzz_<name>.cpp; without libFuzzer a runner replays the corpus ------
if(NOT WIN32)
    file(GLOB fuzz_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/fuzz_*.cpp)
    foreach(src ${fuzz_sources})
        get_filename_component(stem ${src} NAME_WE)
        if(VELMORA_FUZZ)
            add_executable(${stem} ${src})
            target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
        else()
            add_executable(${stem} ${src} ${PROJECT_SOURCE_DIR}/fuzz/standalone_runner.cpp)
            if(EXISTS ${PROJECT_SOURCE_DIR}/fuzz/corpus/${stem})
                add_test(NAME replay_${stem} COMMAND ${stem} ${PROJECT_SOURCE_DIR}/fuzz/corpus/${stem})
            endif()
        endif()
        target_link_libraries(${stem} PRIVATE quzpack_core)
        velmora_link_module(${stem} velmora_ui_recorder)
        target_include_directories(${stem} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
    endforeach()
endif()

# --- the layering of src/: no include upward or across platforms ----------------------------
if(NOT WIN32)
    find_package(Python3 COMPONENTS Interpreter)
    if(Python3_FOUND)
        add_test(NAME layers COMMAND ${Python3_EXECUTABLE}
            ${PROJECT_SOURCE_DIR}/tests/structure/check_layers.py ${PROJECT_SOURCE_DIR})
        add_test(NAME layers_self_test COMMAND ${Python3_EXECUTABLE}
            ${PROJECT_SOURCE_DIR}/tests/structure/check_layers_test.py)
    endif()
endif()
