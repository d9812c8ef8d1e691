# The web build's page: updraft.html (from platform/web/page), updraft.js, its pthread worker,
# updraft.wasm and updraft.data (the assets, the fonts), each with precompressed .br and .gz
# copies that updraft-server sends to browsers that take them.
#
# The assets come from a native build (its asset step runs tools made for this machine):
# scripts/build-web makes them first. Its sounds are left out; the page makes them as it starts.
set(UPDRAFT_NATIVE_ASSETS "${PROJECT_SOURCE_DIR}/build/release/assets" CACHE PATH
    "the assets of a native build, packed into the web page")
if(NOT EXISTS "${UPDRAFT_NATIVE_ASSETS}/art" OR NOT EXISTS "${UPDRAFT_NATIVE_ASSETS}/data")
    message(FATAL_ERROR "no native assets in ${UPDRAFT_NATIVE_ASSETS}: run scripts/build-web, which builds them first")
endif()

# The faces the game draws with, from the Debian packages the desktop build uses, packed where
# the game looks for fonts.
set(WEB_FONTS)
foreach(face opentype/league-spartan/LeagueSpartan-Bold.otf opentype/league-spartan/LeagueSpartan-Black.otf
             opentype/league-spartan/LeagueSpartan-SemiBold.otf truetype/comfortaa/Comfortaa-Bold.ttf
             truetype/dejavu/DejaVuSans.ttf)
    set(file /usr/share/fonts/${face})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "font ${file} not found: run scripts/setup")
    endif()
    get_filename_component(name ${file} NAME)
    list(APPEND WEB_FONTS "SHELL:--preload-file ${file}@/usr/share/fonts/${name}")
endforeach()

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
set_property(TARGET updraft APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE_DIR}/updraft.html ${WEB_PAGE_DIR}/pre.js)

find_program(GZIP_COMMAND gzip REQUIRED)
find_program(BROTLI_COMMAND brotli REQUIRED)
set(WEB_OUT $<TARGET_FILE_DIR:updraft>)
foreach(file updraft.html updraft.js updraft.worker.js updraft.wasm updraft.data)
    add_custom_command(TARGET updraft POST_BUILD
                       COMMAND ${GZIP_COMMAND} -9 -k -f -n ${WEB_OUT}/${file}
                       COMMAND ${BROTLI_COMMAND} -q 11 -k -f ${WEB_OUT}/${file}
                       VERBATIM)
endforeach()
