orveld_benchmark(chartinput SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChartInputBench.cpp DEPS orveld_overlays)
