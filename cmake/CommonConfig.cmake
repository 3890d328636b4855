# Shared compile settings: one interface target carries the language level, warnings and sanitizers.
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

find_program(KELVANE_CCACHE ccache)
if(KELVANE_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER "${KELVANE_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KELVANE_CCACHE}")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Every program and libMOR002.so land in one folder and find each other there, as in an application folder.
set(KELVANE_BIN_DIR "${CMAKE_BINARY_DIR}/bin")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${KELVANE_BIN_DIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${KELVANE_BIN_DIR}")
set(CMAKE_BUILD_RPATH "\$ORIGIN")
set(CMAKE_INSTALL_RPATH "\$ORIGIN")

option(KELVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

add_library(kelvane_options INTERFACE)
target_compile_features(kelvane_options INTERFACE cxx_std_20)
target_compile_options(kelvane_options INTERFACE -Wall -Wextra)
target_compile_definitions(kelvane_options INTERFACE
    QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)
if(KELVANE_SANITIZE)
    target_compile_options(kelvane_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(kelvane_options INTERFACE -fsanitize=address,undefined)
endif()

# The fuzzing build instruments the whole core, so that libFuzzer is guided by coverage of the engine itself.
if(KELVANE_CORE_ONLY AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(kelvane_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(kelvane_options INTERFACE -fsanitize=address,undefined)
endif()
