# kavra_app(<target> SCRIPTS <C# folder> APP <scenes and assets folder> OUT <application folder> DLL_KEY <16 chars>
#           [PACKAGE <name>] [VERSION <n>] [KEY <bundle key>] [PACK_CONFIG <pack.json>] [DEFINES <symbols…>]
#           [BUILD <folder for the compiled assembly>])
# Assembles an application folder at build time by running scripts/kavra-app.cmake, the same command the
# game-writing guide documents, against this build's facades and kavra-pack.
function(kavra_app target)
  cmake_parse_arguments(ARG "" "SCRIPTS;APP;OUT;DLL_KEY;PACKAGE;VERSION;KEY;PACK_CONFIG;BUILD" "DEFINES" ${ARGN})
  foreach(required SCRIPTS APP OUT DLL_KEY)
    if(NOT ARG_${required})
      message(FATAL_ERROR "kavra_app(${target}): ${required} is required")
    endif()
  endforeach()
  set(args -DSCRIPTS=${ARG_SCRIPTS} -DAPP=${ARG_APP} -DOUT=${ARG_OUT} -DKAVRA=${CMAKE_BINARY_DIR}
           -DDLL_KEY=${ARG_DLL_KEY})
  foreach(option PACKAGE VERSION KEY PACK_CONFIG BUILD)
    if(ARG_${option})
      list(APPEND args -D${option}=${ARG_${option}})
    endif()
  endforeach()
  if(ARG_DEFINES)
    string(REPLACE ";" "\\;" defines "${ARG_DEFINES}")
    list(APPEND args "-DDEFINES=${defines}")
  endif()
  file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${ARG_SCRIPTS}/*.cs ${ARG_APP}/*)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.assembled)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${ARG_OUT}
    COMMAND ${CMAKE_COMMAND} ${args} -P ${CMAKE_SOURCE_DIR}/scripts/kavra-app.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${inputs} ${ARG_PACK_CONFIG} ${CMAKE_SOURCE_DIR}/scripts/kavra-app.cmake kavra_facades kavra_pack
            ${KAVRA_MANAGED_DIR}/Engine.dll ${KAVRA_MANAGED_DIR}/Kavra.Framework.dll
    COMMENT "Assembling the application folder ${ARG_OUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()
