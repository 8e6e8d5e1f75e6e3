orveld_fuzzer(cyclonefile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/CycloneFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/cyclonefile DEPS orveld_weathercomponent)
