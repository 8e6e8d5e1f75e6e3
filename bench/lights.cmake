orveld_benchmark(lights SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/LightsBench.cpp DEPS orveld_mainwindow Qt6::Gui)
