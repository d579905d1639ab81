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
