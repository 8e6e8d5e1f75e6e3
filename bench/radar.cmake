orveld_benchmark(radar SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/RadarBench.cpp DEPS orveld_targets)
if(TARGET bench_radar)
  target_compile_definitions(bench_radar PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
