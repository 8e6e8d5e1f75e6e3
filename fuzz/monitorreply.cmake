orveld_fuzzer(monitorreply SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/MonitorReplyFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/monitorreply DEPS orveld_sensors)
