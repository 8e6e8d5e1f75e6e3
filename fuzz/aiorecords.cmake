orveld_fuzzer(aiorecords SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/AioRecordsFuzz.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/aiorecords DEPS orveld_aio)
