orveld_benchmark(loaderworkers SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LoaderWorkersBench.cpp DEPS orveld_chartloader orveld_S63Loader orveld_chartengine)
if(TARGET bench_loaderworkers)
  target_compile_definitions(bench_loaderworkers PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
