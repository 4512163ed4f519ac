# A Windows program linked with the linker's own script, its smallest
# sections merged into others (merged_sections.py): fewer 512-byte blocks.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(VOLARIK_MERGED_SECTIONS "${CMAKE_BINARY_DIR}/merged_sections.x")
add_custom_command(OUTPUT "${VOLARIK_MERGED_SECTIONS}"
                   COMMAND "${Python3_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/merged_sections.py"
                           "${CMAKE_LINKER}" "${VOLARIK_MERGED_SECTIONS}"
                   DEPENDS "${CMAKE_CURRENT_LIST_DIR}/merged_sections.py" VERBATIM)
add_custom_target(volarik_merged_sections DEPENDS "${VOLARIK_MERGED_SECTIONS}")

function(volarik_link_merged_sections target)
  add_dependencies(${target} volarik_merged_sections)
  target_link_options(${target} PRIVATE "-Wl,-T,${VOLARIK_MERGED_SECTIONS}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${VOLARIK_MERGED_SECTIONS}")
endfunction()
