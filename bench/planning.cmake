orveld_benchmark(planning SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/PlanningBench.cpp DEPS orveld_links orveld_croutes)
if(TARGET bench_planning)
  target_compile_definitions(bench_planning PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
