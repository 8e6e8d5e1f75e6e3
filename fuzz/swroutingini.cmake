orveld_fuzzer(swroutingini SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SWRoutingIniFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/swroutingini DEPS orveld_routing)
