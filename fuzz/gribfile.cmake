orveld_fuzzer(gribfile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GribFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gribfile DEPS orveld_weathercomponent)
