# Include roots per layer. Sources include by layer folder ("core/log.h", "engine/log.h", "game/tables/…").
# Every library publishes a view holding its own folder only, instead of the repository root, so its sources
# see just the folders of the libraries they link: an include of a layer above fails to build.
#
#   kavra_layer_view(<target> <name> <folder> [ENTRIES <globs…>] [EXCLUDE <globs…>])
#     <name>/… in includes resolves to <folder>/…; <name> may be nested ("game/debug"). Where libraries of
#     different layers share a folder (the event socket's core/net below core/, the log viewer beside the
#     game's error log), each one's view holds only its entries: ENTRIES picks them, EXCLUDE leaves some out.
function(kavra_layer_view target name folder)
  cmake_parse_arguments(ARG "" "" "ENTRIES;EXCLUDE" ${ARGN})
  set(view ${CMAKE_BINARY_DIR}/layers/${target})
  set(source ${CMAKE_SOURCE_DIR}/${folder})
  get_filename_component(parent ${view}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT ARG_ENTRIES AND NOT ARG_EXCLUDE)
    file(CREATE_LINK ${source} ${view}/${name} SYMBOLIC)  # replaces a stale one
  else()
    # A folder of links, one per entry; the globs re-run the configuration when an entry comes or goes.
    if(NOT ARG_ENTRIES)
      set(ARG_ENTRIES *)
    endif()
    list(TRANSFORM ARG_ENTRIES PREPEND ${source}/)
    list(TRANSFORM ARG_EXCLUDE PREPEND ${source}/)
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source} ${ARG_ENTRIES})
    if(ARG_EXCLUDE)
      file(GLOB excluded LIST_DIRECTORIES true RELATIVE ${source} ${ARG_EXCLUDE})
      list(REMOVE_ITEM entries ${excluded})
    endif()
    file(REMOVE_RECURSE ${view}/${name})
    file(MAKE_DIRECTORY ${view}/${name})
    foreach(entry ${entries})
      file(CREATE_LINK ${source}/${entry} ${view}/${name}/${entry} SYMBOLIC)
    endforeach()
  endif()
  target_include_directories(${target} PUBLIC ${view})
endfunction()
