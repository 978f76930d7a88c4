# Turns a game's folder of C# and its folder of scenes and assets into an application folder kavra-player
# boots (docs/WRITING_A_GAME.md). Run in script mode:
#
#   cmake -DSCRIPTS=<C# folder> -DAPP=<scenes and assets folder> -DOUT=<application folder>
#         -DKAVRA=<Kavra build folder> -DDLL_KEY=<16 characters> [-DPACKAGE=Main] [-DVERSION=1] [-DKEY=<bundle key>]
#         [-DPACK_CONFIG=<pack.json>] [-DDEFINES=<symbol;symbol>] [-DBUILD=<folder for the compiled assembly>]
#         -P scripts/kavra-app.cmake
#
# 1. compiles every .cs file below SCRIPTS into BUILD/HotUpdateScripts.dll (debug symbols beside it as .mdb)
#    against KAVRA/managed/Engine.dll and Kavra.Framework.dll, with the symbols DEFINES;
# 2. copies APP into OUT;
# 3. places the plain assembly and its symbols as the editor copy (load mode Develop):
#    OUT/Assets/HotUpdateResources/Dll/Hidden~/HotUpdateScripts.dll and .pdb;
# 4. copies the facade assemblies into OUT/Managed, where the player's runtime loads them from;
# 5. packs the content package PACKAGE with KAVRA/kavra-pack into OUT/Content (load mode Local), the assembly
#    encrypted under DLL_KEY, with its symbols.
cmake_minimum_required(VERSION 3.22)

foreach(required SCRIPTS APP OUT KAVRA DLL_KEY)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "kavra-app: -D${required}=... is required")
  endif()
endforeach()
string(LENGTH "${DLL_KEY}" key_length)
if(NOT key_length EQUAL 16)
  message(FATAL_ERROR "kavra-app: DLL_KEY must have exactly 16 characters (the boot component's key)")
endif()
if(NOT DEFINED PACKAGE OR PACKAGE STREQUAL "")
  set(PACKAGE Main)
endif()
if(NOT DEFINED VERSION OR VERSION STREQUAL "")
  set(VERSION 1)
endif()
if(NOT DEFINED BUILD OR BUILD STREQUAL "")
  set(BUILD ${OUT}.build)
endif()
foreach(folder SCRIPTS APP)
  if(NOT IS_DIRECTORY "${${folder}}")
    message(FATAL_ERROR "kavra-app: ${folder} is not a folder: ${${folder}}")
  endif()
endforeach()

find_program(MCS mcs REQUIRED)
set(facades ${KAVRA}/managed)
set(pack ${KAVRA}/kavra-pack)

# 1. The game's assembly.
file(GLOB_RECURSE sources ${SCRIPTS}/*.cs)
list(SORT sources)
if(NOT sources)
  message(FATAL_ERROR "kavra-app: no .cs file below ${SCRIPTS}")
endif()
set(defines)
foreach(symbol ${DEFINES})
  list(APPEND defines -define:${symbol})
endforeach()
file(MAKE_DIRECTORY ${BUILD})
set(dll ${BUILD}/HotUpdateScripts.dll)
execute_process(
  COMMAND ${MCS} -nologo -target:library -debug -warnaserror+ -out:${dll} -r:${facades}/Engine.dll
          -r:${facades}/Kavra.Framework.dll ${defines} ${sources}
  RESULT_VARIABLE compiled)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "kavra-app: the game's C# did not compile")
endif()

# 2.-4. The application folder.
file(COPY ${APP}/ DESTINATION ${OUT})
set(hidden ${OUT}/Assets/HotUpdateResources/Dll/Hidden~)
file(MAKE_DIRECTORY ${hidden} ${OUT}/Managed)
file(COPY_FILE ${dll} ${hidden}/HotUpdateScripts.dll)
file(COPY_FILE ${dll}.mdb ${hidden}/HotUpdateScripts.pdb)
foreach(facade Engine Kavra.Framework)
  file(COPY ${facades}/${facade}.dll ${facades}/${facade}.dll.mdb DESTINATION ${OUT}/Managed)
endforeach()

# 5. The shipped content package.
set(args ${APP} ${OUT}/Content --package ${PACKAGE} --version ${VERSION} --dll ${dll} --dll-key ${DLL_KEY}
         --pdb ${dll}.mdb)
if(DEFINED PACK_CONFIG AND NOT PACK_CONFIG STREQUAL "")
  list(APPEND args --config ${PACK_CONFIG})
endif()
if(DEFINED KEY AND NOT KEY STREQUAL "")
  list(APPEND args --key ${KEY})
endif()
execute_process(COMMAND ${pack} ${args} RESULT_VARIABLE packed)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "kavra-app: kavra-pack failed")
endif()
