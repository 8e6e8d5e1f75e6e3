orveld_fuzzer(s63textfiles SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/S63TextFilesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/s63textfiles DEPS orveld_S63Loader)
