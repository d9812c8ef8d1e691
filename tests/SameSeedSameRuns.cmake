# Plays the bot twice with one seed, each game in a fresh data folder of its own, and fails
# unless both printed the same lines: a seeded run must not depend on the clock, on memory
# addresses or on what an earlier game left behind.
#   cmake -DGAME=path/to/updraft -DWORK_DIR=folder -DSEED=N -DRUNS=N -DFRAMES=N -P SameSeedSameRuns.cmake
foreach(required GAME WORK_DIR SEED RUNS FRAMES)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "SameSeedSameRuns.cmake needs -D${required}=...")
    endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
set(outputs)
foreach(game first second)
    set(data ${WORK_DIR}/${game}-data)
    file(MAKE_DIRECTORY ${data})
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env UPDRAFT_DATA_DIR=${data}
                ${GAME} --headless --autoplay --runs ${RUNS} --seed ${SEED} --frames ${FRAMES}
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "the ${game} game ended with status ${status}:\n${errors}")
    endif()
    if(output STREQUAL "")
        message(FATAL_ERROR "the ${game} game reported no run within ${FRAMES} frames, so there is "
                            "nothing to compare: pick a seed whose first run ends sooner")
    endif()
    file(WRITE ${WORK_DIR}/${game}.txt "${output}")
    list(APPEND outputs "${output}")
endforeach()

list(GET outputs 0 first)
list(GET outputs 1 second)
if(NOT first STREQUAL second)
    message(FATAL_ERROR "two games with seed ${SEED} played differently:\n"
                        "first:\n${first}\nsecond:\n${second}")
endif()
message(STATUS "seed ${SEED}: both games reported\n${first}")
