orveld_fuzzer(othersentences SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/OtherSentencesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/othersentences DEPS orveld_sensors orveld_alerts)
