orveld_fuzzer(navtexreception SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/NavtexReceptionFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/navtexreception DEPS orveld_startup)
