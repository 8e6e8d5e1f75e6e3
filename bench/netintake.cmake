orveld_benchmark(netintake SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/NetIntakeBench.cpp DEPS orveld_mainwindow Qt6::Gui)
