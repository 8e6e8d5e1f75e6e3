orveld_benchmark(isam SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/IsamBench.cpp DEPS orveld_isam SQLite::SQLite3)
