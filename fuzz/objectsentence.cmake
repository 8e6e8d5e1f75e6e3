orveld_fuzzer(objectsentence SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ObjectSentenceFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/objectsentence DEPS orveld_userobjects)
