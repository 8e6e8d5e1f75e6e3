orveld_benchmark(routeload SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RouteLoadBench.cpp DEPS orveld_userobjects)
