orveld_fuzzer(bearinglist SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/BearingListFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/bearinglist DEPS orveld_tools)
