# Needs the notice-store writer of testing/ (built with the tests).
if(TARGET orveld_aiofixtures OR ORVELD_BUILD_TESTS)
  orveld_benchmark(aiostore SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AioStoreBench.cpp DEPS orveld_aio orveld_aiofixtures)
  if(TARGET bench_aiostore)
    target_compile_definitions(bench_aiostore PRIVATE ORVELD_PORTRAYAL_DATA="${CMAKE_SOURCE_DIR}/data/davodo/portrayal")
  endif()
endif()
