orveld_fuzzer(s57import SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/S57ImportFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/s57import DEPS orveld_chartengine)
