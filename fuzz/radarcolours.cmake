orveld_fuzzer(radarcolours SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RadarColoursFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/radarcolours DEPS orveld_targets)
