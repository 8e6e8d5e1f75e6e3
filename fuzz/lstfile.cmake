orveld_fuzzer(lstfile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/LstFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/lstfile DEPS orveld_userobjects)
