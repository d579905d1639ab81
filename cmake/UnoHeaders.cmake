# LibreOffice's UNO SDK (Debian package libreoffice-dev), for the helper's in-memory rendering.
# Only the C++ headers of the UNO types the helper uses are generated, with the SDK's
# cppumaker, into the build folder. Where any piece is missing, dw_uno is not defined and the
# helper renders through LibreOfficeKit's file export alone.
#
#   dw_uno_generate_headers(TARGET TYPES type...)  defines the INTERFACE target TARGET

set(DW_LIBREOFFICE_PROGRAM_DIR /usr/lib/libreoffice/program CACHE PATH
    "LibreOffice's program folder (types.rdb, types/offapi.rdb)")
find_program(DW_CPPUMAKER cppumaker PATHS /usr/lib/libreoffice/sdk/bin)
find_file(DW_UNO_TYPES_RDB types.rdb PATHS ${DW_LIBREOFFICE_PROGRAM_DIR} NO_DEFAULT_PATH)
find_file(DW_UNO_OFFAPI_RDB offapi.rdb PATHS ${DW_LIBREOFFICE_PROGRAM_DIR}/types NO_DEFAULT_PATH)
find_path(DW_UNO_INCLUDE_DIR cppuhelper/implbase1.hxx PATH_SUFFIXES libreoffice)
find_library(DW_UNO_SAL uno_sal PATHS /usr/lib/libreoffice/sdk/lib)
find_library(DW_UNO_CPPU uno_cppu PATHS /usr/lib/libreoffice/sdk/lib)
find_library(DW_UNO_CPPUHELPER uno_cppuhelpergcc3 PATHS /usr/lib/libreoffice/sdk/lib)

function(dw_uno_generate_headers target)
  cmake_parse_arguments(U "" "" "TYPES" ${ARGN})
  foreach(piece DW_CPPUMAKER DW_UNO_TYPES_RDB DW_UNO_OFFAPI_RDB DW_UNO_INCLUDE_DIR DW_UNO_SAL
                DW_UNO_CPPU DW_UNO_CPPUHELPER)
    if(NOT ${piece})
      message(WARNING "LibreOffice SDK incomplete (${piece} not found; Debian package "
                      "libreoffice-dev): dapplewick-office renders through file export only")
      return()
    endif()
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/uno-headers)
  list(JOIN U_TYPES ";" types)
  add_custom_command(
    OUTPUT ${out}/stamp
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${DW_CPPUMAKER} -O${out} "-T${types}" ${DW_UNO_TYPES_RDB} ${DW_UNO_OFFAPI_RDB}
    COMMAND ${CMAKE_COMMAND} -E touch ${out}/stamp
    DEPENDS ${DW_UNO_TYPES_RDB} ${DW_UNO_OFFAPI_RDB}
    COMMENT "Generating the UNO headers the helper uses"
    VERBATIM)
  add_custom_target(${target}_generate DEPENDS ${out}/stamp)
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_generate)
  # System headers: their casts and shadowing are LibreOffice's, not ours to warn about.
  target_include_directories(${target} SYSTEM INTERFACE ${out} ${DW_UNO_INCLUDE_DIR})
  target_compile_definitions(${target} INTERFACE LINUX UNX CPPU_ENV=gcc3)
  target_link_libraries(${target} INTERFACE ${DW_UNO_CPPUHELPER} ${DW_UNO_CPPU} ${DW_UNO_SAL})
endfunction()
