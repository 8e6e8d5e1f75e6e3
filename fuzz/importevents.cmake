orveld_fuzzer(importevents SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ImportEventsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/importevents DEPS orveld_S63Loader)
