orveld_fuzzer(alertcommands SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/AlertCommandsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/alertcommands DEPS orveld_alerts)
