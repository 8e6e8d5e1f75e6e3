orveld_fuzzer(radarsweeps SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RadarSweepsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/radarsweeps DEPS orveld_targets)
