# Turns every picture in ASSETS_DIR (*.png) into a byte array of a generated C++
# source, with a header declaring them: assets/loading.png becomes
# embedded_loading_png[] and embedded_loading_png_size.
#   cmake -DASSETS_DIR=... -DOUT_DIR=... -P embed_assets.cmake
file(GLOB assets ${ASSETS_DIR}/*.png)
list(SORT assets)
set(decls "")
set(defs "")
foreach(asset ${assets})
  get_filename_component(name ${asset} NAME)
  string(MAKE_C_IDENTIFIER "embedded_${name}" id)
  file(READ ${asset} hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  string(APPEND decls "extern const unsigned char ${id}[];\nextern const size_t ${id}_size;\n")
  string(APPEND defs "const unsigned char ${id}[] = {\n${bytes}\n};\nconst size_t ${id}_size = ${size};\n\n")
endforeach()
file(WRITE ${OUT_DIR}/embedded_assets.h
  "// Generated from assets/*.png at build time; do not edit.\n#pragma once\n#include <cstddef>\n\n${decls}")
file(WRITE ${OUT_DIR}/embedded_assets.cpp
  "// Generated from assets/*.png at build time; do not edit.\n#include \"embedded_assets.h\"\n\n${defs}")
