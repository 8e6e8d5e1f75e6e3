orveld_fuzzer(windowmessage SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WindowMessageFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/windowmessage DEPS orveld_os)
