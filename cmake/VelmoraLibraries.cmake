# velmora_subsystem(name): static library velmora_<name> from src/<name>/*.cpp and
# src/<name>/<platform>/*.cpp. Files are globbed so that adding one needs no edit here.
function(velmora_subsystem name)
    file(GLOB portable CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
    file(GLOB platform CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/${VELMORA_PLATFORM}/*.cpp)
    set(sources ${portable} ${platform})
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(velmora_${name} STATIC ${sources})
    target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(velmora_${name} PRIVATE ${VELMORA_MODULE_FLAGS})
endfunction()

# velmora_frontend(name folder): a user-interface implementation (console, win32, recorder).
function(velmora_frontend name folder)
    file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
    if(NOT sources)
        set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE ${VELMORA_MODULE_FLAGS})
endfunction()
