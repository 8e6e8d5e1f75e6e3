orveld_fuzzer(navtexfile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/NavtexFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/navtexfile DEPS orveld_startup)
