orveld_fuzzer(isamfiles SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/IsamFilesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/isamfiles DEPS orveld_userobjects orveld_isam SQLite::SQLite3)
