orveld_fuzzer(chartdatabase SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ChartDatabaseFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/chartdatabase DEPS orveld_chartengine SQLite::SQLite3)
