orveld_fuzzer(chartblobs SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ChartBlobsFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/chartblobs DEPS orveld_chartengine)
