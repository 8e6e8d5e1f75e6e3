orveld_fuzzer(inputsentence SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/InputSentenceFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/inputsentence DEPS orveld_sensors orveld_alerts)
