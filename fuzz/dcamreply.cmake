orveld_fuzzer(dcamreply SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/DcamReplyFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/dcamreply DEPS orveld_dcam)
