orveld_fuzzer(routingresult SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RoutingResultFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/routingresult DEPS orveld_routing)
