orveld_fuzzer(updaterecords SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/UpdateRecordsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/updaterecords DEPS orveld_chartengine)
