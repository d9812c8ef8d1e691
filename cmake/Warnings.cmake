# updraft_warnings(target): the warning set every target of ours compiles with.
function(updraft_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow=compatible-local -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
        -Woverloaded-virtual -Wnull-dereference -Wimplicit-fallthrough -Wno-unused-parameter -Wno-missing-field-initializers)
    if(UPDRAFT_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
