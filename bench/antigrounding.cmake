orveld_benchmark(antigrounding SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AntigroundingBench.cpp DEPS orveld_chartview Qt6::Gui)
if(TARGET bench_antigrounding)
  target_compile_definitions(bench_antigrounding PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
