orveld_fuzzer(routefile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RouteFileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/routefile DEPS orveld_links orveld_userobjects)
