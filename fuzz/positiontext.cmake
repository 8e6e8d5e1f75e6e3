orveld_fuzzer(positiontext SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/PositionTextFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/positiontext DEPS orveld_common)
