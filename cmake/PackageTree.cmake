# Run by CPack on the package's tree before it packs it (CPACK_PRE_BUILD_SCRIPTS):
# - the programs and the rendering module lose the .comment and .note sections that
#   CPACK_STRIP_FILES leaves, as dh_strip does;
# - the style sheet moves to its configuration file in /etc (listed in the package's
#   conffiles), and the window's files link to it there.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
if(NOT IS_DIRECTORY ${root}${CPACK_PACKAGING_INSTALL_PREFIX})
  message(FATAL_ERROR "PackageTree.cmake: no package tree in ${root}")
endif()

file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/libexec/*)
foreach(file IN LISTS files)
  if(IS_SYMLINK ${file})
    continue()
  endif()
  file(READ ${file} magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(
      COMMAND ${CPACK_DW_STRIP} --remove-section=.comment --remove-section=.note ${file}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

set(installed ${root}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_DW_STYLE_SHEET_INSTALLED})
set(conffile ${root}${CPACK_DW_STYLE_SHEET_CONFFILE})
get_filename_component(folder ${conffile} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(RENAME ${installed} ${conffile})
file(CREATE_LINK ${CPACK_DW_STYLE_SHEET_CONFFILE} ${installed} SYMBOLIC)
