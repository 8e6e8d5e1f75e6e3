orveld_benchmark(setupmonitor SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SetupMonitorBench.cpp DEPS orveld_setup)
if(TARGET bench_setupmonitor)
  target_compile_definitions(bench_setupmonitor PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
