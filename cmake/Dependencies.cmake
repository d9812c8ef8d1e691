# Every outside library comes from a Debian package (scripts/setup installs them).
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
