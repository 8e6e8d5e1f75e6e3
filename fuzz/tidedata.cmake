orveld_fuzzer(tidedata SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/TideDataFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/tidedata DEPS orveld_chartengine)
