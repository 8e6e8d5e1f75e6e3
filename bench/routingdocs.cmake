orveld_benchmark(routingdocs SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RoutingDocsBench.cpp DEPS orveld_routingdocs)
