# The routing window's pages on two 551-waypoint results: tables and graph to first paint, one read-out.
orveld_benchmark(routingwindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RoutingWindowBench.cpp DEPS orveld_routing Qt6::Widgets)
