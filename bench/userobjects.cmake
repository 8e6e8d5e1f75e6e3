orveld_benchmark(userobjects SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UserObjectsBench.cpp DEPS orveld_userobjects Qt6::Gui)
