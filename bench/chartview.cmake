orveld_benchmark(chartview SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChartViewBench.cpp DEPS orveld_chartview)
