orveld_fuzzer(targetwindowtexts SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/TargetWindowTextsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/targetwindowtexts DEPS orveld_targets)
