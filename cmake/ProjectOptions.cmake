# One INTERFACE target carries the language standard, the warnings and the strict Qt
# defines; every target of the project links it.
add_library(dw_options INTERFACE)
target_compile_features(dw_options INTERFACE cxx_std_20)
target_compile_definitions(dw_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS
  QT_USE_QSTRINGBUILDER)
target_compile_options(dw_options INTERFACE
  -Wall -Wextra -Wpedantic -Wold-style-cast -Wshadow -Wnon-virtual-dtor
  -Woverloaded-virtual -Wcast-align -Wimplicit-fallthrough)
if(DW_WARNINGS_AS_ERRORS)
  target_compile_options(dw_options INTERFACE -Werror)
endif()

# The headers nearly every file includes, parsed once per target instead of once per file:
# Qt's alone are half of a file's compile time. dw_precompile(TARGET [header...]) adds these
# and the given ones to TARGET; nothing where DW_PRECOMPILE_HEADERS is off.
set(DW_COMMON_HEADERS <QByteArray> <QDir> <QFile> <QFileInfo> <QList> <QObject> <QString>
                      <QStringList> <functional> <memory> <optional> <string> <vector>)
function(dw_precompile target)
  if(DW_PRECOMPILE_HEADERS)
    target_precompile_headers(${target} PRIVATE ${DW_COMMON_HEADERS} ${ARGN})
  endif()
endfunction()
