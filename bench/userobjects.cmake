orveld_benchmark(userobjects SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/UserObjectsBench.cpp DEPS orveld_userobjects orveld_overlays orveld_mainwindow Qt6::Gui)
