# velmora_layer(name [BELOW lib]): static library velmora_<name> from src/<name>/*.cpp and
# src/<name>/<platform>/*.cpp, linked to the one layer right below it (which brings the
# rest). Files are globbed so that adding one needs no edit here.
function(velmora_layer name)
    cmake_parse_arguments(LAYER "" "BELOW" "" ${ARGN})
    file(GLOB portable CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    file(GLOB platform CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/${VELMORA_PLATFORM}/*.cpp)
    set(sources ${portable} ${platform})
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(velmora_${name} STATIC ${sources})
    target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(velmora_${name} PRIVATE ${VELMORA_MODULE_FLAGS})
    if(LAYER_BELOW)
        target_link_libraries(velmora_${name} PUBLIC velmora_${LAYER_BELOW})
    endif()
endfunction()

# velmora_user_interface(name folder...): one implementation of the user-interface
# operations (console, Win32 dialogs, the test recorder) with the front-end helpers. It is
# an object library: every object reaches the link, so that the lower layers, which call
# the operations, find them whatever the link order.
function(velmora_user_interface name)
    set(sources)
    foreach(folder ${ARGN})
        file(GLOB found CONFIGURE_DEPENDS ${folder}/*.cpp)
        list(APPEND sources ${found})
    endforeach()
    add_library(${name} OBJECT ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${VELMORA_MODULE_FLAGS})
    target_link_libraries(${name} PUBLIC velmora_setup)
endfunction()
