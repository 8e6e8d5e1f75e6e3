orveld_fuzzer(routingdocs SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RoutingDocsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/routingdocs DEPS orveld_routingdocs)
