orveld_benchmark(chartview SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChartViewBench.cpp DEPS orveld_chartview Qt6::Gui)
if(TARGET bench_chartview)
  target_compile_definitions(bench_chartview PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
