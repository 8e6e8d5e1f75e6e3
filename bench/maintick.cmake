orveld_benchmark(maintick SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/MainTickBench.cpp ${CMAKE_SOURCE_DIR}/testing/PtyPair.cpp
                 DEPS orveld_mainwindow util)
