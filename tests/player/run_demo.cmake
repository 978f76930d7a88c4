# Runs the player on the demo: -DPLAYER -DAPP -DDATA -DMODE -DFRAMES, -DEXPECT=<lines separated by "|">, and
# -DSHIPPED_ONLY=ON to run a copy of the application without its editor assets (Assets/), so everything the
# game reads must come from the shipped content. Fails unless the player exits 0 and every line is in its output.
set(app ${APP})
if(SHIPPED_ONLY)
  set(app ${DATA}/app)
  file(REMOVE_RECURSE ${app})
  file(COPY ${APP}/ DESTINATION ${app} PATTERN Assets EXCLUDE)
endif()
execute_process(COMMAND ${PLAYER} ${app} --mode ${MODE} --frames ${FRAMES} --data ${DATA}/data
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "kavra-player exited with ${rc}")
endif()
string(REPLACE "|" ";" lines "${EXPECT}")
foreach(line IN LISTS lines)
  string(FIND "${out}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "\"${line}\" is missing from the player's output")
  endif()
endforeach()
