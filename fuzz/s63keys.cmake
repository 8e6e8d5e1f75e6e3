orveld_fuzzer(s63keys SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/S63KeysFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/s63keys DEPS orveld_S63Loader)
