orveld_fuzzer(ftpserver SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/FtpServerFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/ftpserver DEPS orveld_net)
