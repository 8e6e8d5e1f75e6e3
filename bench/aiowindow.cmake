orveld_benchmark(aiowindow SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/AioWindowBench.cpp DEPS orveld_aio orveld_aiofixtures)
