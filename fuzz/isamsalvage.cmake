orveld_fuzzer(isamsalvage SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/IsamSalvageFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/isamsalvage DEPS orveld_isam)
