orveld_benchmark(navtools SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NavToolsBench.cpp DEPS orveld_tools Qt6::Gui)
