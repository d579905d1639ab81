# The Debian package (./dev package runs cpack in the release build folder). It holds what
# `cmake --install` puts under /usr, and cmake/PackageTree.cmake finishes the tree as Debian
# wants it (see there). dpkg-shlibdeps finds the shared libraries the programs link, and the
# rest of what they need at run time is named here.
if(NOT TARGET dapplewick OR NOT TARGET dapplewick-office)
  message(STATUS "No Debian package: it needs the window and the LibreOffice helper built")
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dapplewick)
set(CPACK_PACKAGE_VENDOR "The Dapplewick developers")
set(CPACK_PACKAGE_CONTACT "The Dapplewick developers <${DW_SUPPORT_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn presentations into JPG pictures")
set(CPACK_PACKAGE_DESCRIPTION "\
Dapplewick collects slide decks (.ppt, .pptx, .odp and more) in a list and
saves their slides as JPG pictures: every slide, all slides stitched into one
big picture, or one chosen slide, at the JPG quality you choose, into one
folder or beside each presentation.

dapplewick-cli does the same conversions from scripts, several presentations
at once. Presentations are read by LibreOffice Impress in helper processes of
Dapplewick's own.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${DW_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The helper loads LibreOffice's own libraries at run time, which dpkg-shlibdeps cannot see.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libreoffice-impress")
# Fonts with the measures of the ones PowerPoint decks name most (Calibri, Cambria, Arial, Times
# New Roman, Courier New), so that text keeps its line breaks, and one family for Chinese,
# Japanese and Korean text: WenQuanYi Micro Hei, 1.6 MB to download and 5 MB installed (Noto
# CJK would be 56 and 91).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-liberation2, fonts-wqy-microhei")
# Tab completion of dapplewick-cli's flags.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The style sheet is a configuration file in /etc, which the window's files link to, so that a
# changed one is kept when the package is upgraded.
set(CPACK_DW_STYLE_SHEET_INSTALLED ${DW_FILES_INSTALL_FOLDER}/x/o.cjs)
set(CPACK_DW_STYLE_SHEET_CONFFILE /etc/dapplewick/o.cjs)
set(CPACK_DW_STRIP ${CMAKE_STRIP})
file(WRITE ${CMAKE_BINARY_DIR}/debian/conffiles "${CPACK_DW_STYLE_SHEET_CONFFILE}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian/conffiles)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageTree.cmake)

include(CPack)
