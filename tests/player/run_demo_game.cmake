# Runs the player on the demo in load mode Develop for 60 frames; fails unless it exits 0 and the game's
# "SetupGame" and "RunGame" lines are in its output.
execute_process(COMMAND ${PLAYER} ${APP} --mode Develop --frames 60 --data ${DATA}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kavra-player exited with ${rc}")
endif()
foreach(line "[>>] SetupGame: " "[>>] RunGame: ")
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the demo's ${line} line is missing from the player's output")
  endif()
endforeach()
