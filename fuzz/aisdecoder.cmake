orveld_fuzzer(aisdecoder SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/AisDecoderFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/aisdecoder DEPS orveld_sensors)
