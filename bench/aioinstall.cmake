orveld_benchmark(aioinstall SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AioInstallBench.cpp DEPS orveld_chartloader orveld_davodo)
if(TARGET bench_aioinstall)
  target_compile_definitions(bench_aioinstall PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
