# Include roots per layer. Sources include by layer folder ("core/log.h", "engine/log.h"). A library of a
# closed layer publishes a view holding its own folder only, instead of the repository root, so its sources
# see just the folders of the libraries they link: an include of a layer above fails to build.
#
#   kavra_layer_view(<target> <name> <folder>)   <name>/… in includes resolves to <folder>/…
function(kavra_layer_view target name folder)
  set(view ${CMAKE_BINARY_DIR}/layers/${target})
  file(MAKE_DIRECTORY ${view})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${view}/${name} SYMBOLIC)  # replaces a stale one
  target_include_directories(${target} PUBLIC ${view})
endfunction()
