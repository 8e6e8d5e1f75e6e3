orveld_benchmark(routemonitor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RouteMonitorBench.cpp DEPS orveld_overlays)
