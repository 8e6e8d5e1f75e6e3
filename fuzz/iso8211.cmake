orveld_fuzzer(iso8211 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/Iso8211Fuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/iso8211 DEPS orveld_S63Loader)
