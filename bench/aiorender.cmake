orveld_benchmark(aiorender SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AioRenderBench.cpp DEPS orveld_aio)
if(TARGET bench_aiorender)
  target_compile_definitions(bench_aiorender PRIVATE ORVELD_PORTRAYAL_DATA="${CMAKE_SOURCE_DIR}/data/davodo/portrayal")
endif()
