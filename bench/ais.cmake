orveld_benchmark(ais SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AisBench.cpp DEPS orveld_sensors)
if(TARGET bench_ais)
  target_compile_definitions(bench_ais PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
