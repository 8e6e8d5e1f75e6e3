orveld_fuzzer(ftpreply SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FtpReplyFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ftpreply DEPS orveld_net)
