orveld_fuzzer(colourtable SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ColourTableFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/colourtable DEPS orveld_chartengine)
