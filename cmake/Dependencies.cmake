# Every outside library comes from a Debian package (scripts/setup installs them).
# The web build (emscripten) links static libraries that scripts/setup-web builds from Debian's
# source packages into ~/.cache/updraft/web-deps (the `web` preset puts it on the search paths).
# It has no server, tests or benchmarks, so it looks only for what the game itself links, under
# the same target names as the desktop build.
if(EMSCRIPTEN)
    find_package(PkgConfig REQUIRED)
    find_package(Threads REQUIRED)
    find_package(SDL2 REQUIRED CONFIG)
    find_package(SDL2_ttf REQUIRED CONFIG)
    find_package(SDL2_mixer REQUIRED CONFIG)
    find_package(SDL2_image REQUIRED CONFIG)
    find_package(box2d REQUIRED CONFIG)
    find_package(OpenSSL REQUIRED COMPONENTS Crypto)
    pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
    pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
    # The satellite libraries' static builds name their targets <name>-static only.
    foreach(lib SDL2_ttf SDL2_mixer SDL2_image)
        if(NOT TARGET ${lib}::${lib})
            add_library(${lib}::${lib} INTERFACE IMPORTED)
            set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
        endif()
    endforeach()
    # CMake's FreeType module knows nothing of the zlib a static FreeType needs.
    find_package(ZLIB REQUIRED)
    set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
    # nlohmann-json is headers only; setup-web copies Debian's into the prefix.
    find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${NLOHMANN_JSON_INCLUDE_DIR})
    # Requests go through the browser, and the page has no TLS of its own: these stay empty so
    # that targets naming them still link.
    foreach(absent CURL::libcurl OpenSSL::SSL)
        if(NOT TARGET ${absent})
            add_library(${absent} INTERFACE IMPORTED)
        endif()
    endforeach()
    find_program(RSVG_CONVERT rsvg-convert)
    find_program(FFMPEG_COMMAND ffmpeg)
    return()
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)   # no version: Debian's version file is broken
find_package(box2d REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Boost 1.74 REQUIRED)   # header-only: Asio for updraft-server
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
# Video: the promotion banner's clips, decoded by FFmpeg's libraries; the build makes the clips
# with the ffmpeg command.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale)
if(UPDRAFT_BUILD_TESTS)
    find_package(GTest REQUIRED CONFIG)
    include(GoogleTest)
endif()
if(UPDRAFT_BUILD_BENCH)
    find_package(benchmark REQUIRED CONFIG)
endif()
find_program(RSVG_CONVERT rsvg-convert)
find_program(FFMPEG_COMMAND ffmpeg)
