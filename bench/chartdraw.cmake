orveld_benchmark(chartdraw SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ChartDrawBench.cpp DEPS orveld_chartengine Qt6::Gui)
if(TARGET bench_chartdraw)
  target_compile_definitions(bench_chartdraw PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
