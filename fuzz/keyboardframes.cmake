orveld_fuzzer(keyboardframes SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/KeyboardFramesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/keyboardframes DEPS orveld_keyboardbridge)
