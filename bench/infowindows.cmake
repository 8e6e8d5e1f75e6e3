orveld_benchmark(infowindows SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/InfoWindowsBench.cpp DEPS orveld_tools Qt6::Widgets)
