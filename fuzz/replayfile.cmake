orveld_fuzzer(replayfile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ReplayFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/replayfile DEPS orveld_userobjects)
