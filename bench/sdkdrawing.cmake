orveld_benchmark(sdkdrawing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SdkDrawingBench.cpp DEPS orveld_davodo Qt6::Gui)
if(TARGET bench_sdkdrawing)
  target_compile_definitions(bench_sdkdrawing PRIVATE ORVELD_PORTRAYAL_DATA="${CMAKE_SOURCE_DIR}/data/davodo/portrayal")
endif()
