orveld_fuzzer(s63media SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/S63MediaFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/s63media DEPS orveld_S63Loader)
