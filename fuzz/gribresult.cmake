orveld_fuzzer(gribresult SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/GribResultFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/gribresult DEPS orveld_weathercomponent)
