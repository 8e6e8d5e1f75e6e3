orveld_fuzzer(pagefile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/PageFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/pagefile DEPS orveld_chartview orveld_os)
