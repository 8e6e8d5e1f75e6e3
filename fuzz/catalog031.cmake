orveld_fuzzer(catalog031 SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/Catalog031Fuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/catalog031 DEPS orveld_S63Loader)
