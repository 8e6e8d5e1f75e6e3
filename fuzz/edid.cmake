orveld_fuzzer(edid SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/EdidFuzz.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/edid DEPS orveld_aio)
