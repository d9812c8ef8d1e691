# updraft_warnings(target): the warning set every target of ours compiles with.
function(updraft_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
        -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wno-unused-parameter -Wno-missing-field-initializers)
    # The fuzz preset builds with clang, which spells this one differently.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wshadow=compatible-local)
    else()
        target_compile_options(${target} PRIVATE -Wshadow-uncaptured-local)
    endif()
    if(UPDRAFT_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
