orveld_fuzzer(netintake SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/NetIntakeFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/netintake DEPS orveld_mainwindow)
