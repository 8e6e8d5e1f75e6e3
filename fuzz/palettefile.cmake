orveld_fuzzer(palettefile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/PaletteFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/palettefile DEPS orveld_chartengine orveld_os)
