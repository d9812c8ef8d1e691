# The web build's page: updraft.html (from platform/web/page), updraft.js, its pthread worker,
# updraft.wasm and updraft.data (the assets, the fonts), served under names that carry their
# content's hash, each with precompressed .br and .gz copies that updraft-server sends to
# browsers that take them, and the install files (icons, manifest, service worker sw.js).
#
# The assets come from a native build (its asset step runs tools made for this machine):
# scripts/build-web makes them first. Its sounds are left out; the page makes them as it starts.
set(UPDRAFT_NATIVE_ASSETS "${PROJECT_SOURCE_DIR}/build/release/assets" CACHE PATH
    "the assets of a native build, packed into the web page")
if(NOT EXISTS "${UPDRAFT_NATIVE_ASSETS}/art" OR NOT EXISTS "${UPDRAFT_NATIVE_ASSETS}/data")
    message(FATAL_ERROR "no native assets in ${UPDRAFT_NATIVE_ASSETS}: run scripts/build-web, which builds them first")
endif()

# The faces the game draws with, from the Debian packages the desktop build uses, cut down
# (pyftsubset, Debian's fonttools) to what the game writes and what players' names may hold that the
# faces draw: the characters of the game's data (the language packs among them) and the Latin,
# Greek and Cyrillic blocks with their punctuation. Packed where the game looks for fonts; the
# whole faces stay out of the download.
find_program(PYFTSUBSET_COMMAND pyftsubset)
if(NOT PYFTSUBSET_COMMAND)
    message(FATAL_ERROR "pyftsubset not found: run scripts/setup (Debian's fonttools)")
endif()
set(WEB_FONT_DIR ${CMAKE_BINARY_DIR}/web-fonts)
set(WEB_FONT_TEXT ${WEB_FONT_DIR}/game-text.txt)
file(GLOB WEB_TEXT_SOURCES ${PROJECT_SOURCE_DIR}/assets/data/*.json)
add_custom_command(OUTPUT ${WEB_FONT_TEXT}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_FONT_DIR}
                   COMMAND ${CMAKE_COMMAND} -E cat ${WEB_TEXT_SOURCES} > ${WEB_FONT_TEXT}
                   DEPENDS ${WEB_TEXT_SOURCES} VERBATIM)
set(WEB_FONT_BLOCKS "U+0020-007E,U+00A0-052F,U+1E00-1EFF,U+2000-206F,U+20A0-20CF,U+2100-2122")
set(WEB_FONTS)
set(WEB_FONT_FILES)
foreach(face opentype/league-spartan/LeagueSpartan-Bold.otf opentype/league-spartan/LeagueSpartan-Black.otf
             opentype/league-spartan/LeagueSpartan-SemiBold.otf truetype/comfortaa/Comfortaa-Bold.ttf
             truetype/dejavu/DejaVuSans.ttf)
    set(file /usr/share/fonts/${face})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "font ${file} not found: run scripts/setup")
    endif()
    get_filename_component(name ${file} NAME)
    set(subset ${WEB_FONT_DIR}/${name})
    add_custom_command(OUTPUT ${subset}
                       COMMAND ${PYFTSUBSET_COMMAND} ${file} --output-file=${subset} --unicodes=${WEB_FONT_BLOCKS}
                               --text-file=${WEB_FONT_TEXT} --layout-features=* --notdef-outline
                       DEPENDS ${file} ${WEB_FONT_TEXT} VERBATIM)
    list(APPEND WEB_FONT_FILES ${subset})
    list(APPEND WEB_FONTS "SHELL:--preload-file ${subset}@/usr/share/fonts/${name}")
endforeach()
add_custom_target(web-fonts DEPENDS ${WEB_FONT_FILES})
add_dependencies(updraft web-fonts)

set(WEB_PAGE_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/page)
set_target_properties(updraft PROPERTIES SUFFIX ".html")
# EM_JS and EM_ASM bodies are JavaScript, which the C++ preprocessor reads as tokens.
target_compile_options(platform PRIVATE -Wno-dollar-in-identifier-extension -Wno-invalid-pp-token)
target_link_options(updraft PRIVATE
    "-pthread" "-sPTHREAD_POOL_SIZE=8" "-sDEFAULT_PTHREAD_STACK_SIZE=1048576" "-sTOTAL_STACK=8388608"
    # Memory grows as the game needs it; only the page's own script pays for that with threads.
    "-sALLOW_MEMORY_GROWTH=1" "-sINITIAL_MEMORY=134217728" "-sMAXIMUM_MEMORY=2147483648" "-Wno-pthreads-mem-growth"
    "-sENVIRONMENT=web,worker" "-sFORCE_FILESYSTEM=1" "-lidbfs.js" "-sMINIFY_HTML=0"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free','_updraft_fetch_finished','_updraft_page_text','_updraft_page_key']"
    "-sEXPORTED_RUNTIME_METHODS=['ccall','FS']"
    # SDL's audio reaches these from its JavaScript; the linker sees no use of them otherwise.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${WEB_PAGE_DIR}/library-functions.json"
    "SHELL:--shell-file ${WEB_PAGE_DIR}/updraft.html" "SHELL:--pre-js ${WEB_PAGE_DIR}/pre.js"
    "SHELL:--preload-file ${UPDRAFT_NATIVE_ASSETS}/art@/assets/art"
    "SHELL:--preload-file ${UPDRAFT_NATIVE_ASSETS}/data@/assets/data"
    ${WEB_FONTS})
set_property(TARGET updraft APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_DIR}/updraft.html ${WEB_PAGE_DIR}/pre.js
                                                          ${WEB_FONT_FILES})

# What is served: copies named by their content's hash, the icons, manifest and service worker,
# and the .br and .gz copies (platform/web/install/package-page).
find_program(GZIP_COMMAND gzip REQUIRED)
find_program(BROTLI_COMMAND brotli REQUIRED)
find_program(RSVG_CONVERT_COMMAND rsvg-convert REQUIRED)
set(WEB_INSTALL_DIR ${PROJECT_SOURCE_DIR}/src/platform/web/install)
set(WEB_ICON ${WEB_INSTALL_DIR}/icon.svg)
add_custom_command(TARGET updraft POST_BUILD
                   COMMAND bash ${WEB_INSTALL_DIR}/package-page $<TARGET_FILE_DIR:updraft> ${WEB_INSTALL_DIR} ${WEB_ICON}
                   VERBATIM)
set_property(TARGET updraft APPEND PROPERTY LINK_DEPENDS ${WEB_INSTALL_DIR}/package-page
                                                          ${WEB_INSTALL_DIR}/service-worker.js
                                                          ${WEB_INSTALL_DIR}/updraft.webmanifest ${WEB_ICON})
