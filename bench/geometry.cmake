orveld_benchmark(geometry SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/GeometryBench.cpp DEPS orveld_common)
