orveld_fuzzer(setupmonitor SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SetupMonitorFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/setupmonitor DEPS orveld_setup)
