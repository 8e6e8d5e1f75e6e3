orveld_fuzzer(consolekeys SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ConsoleKeysFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/consolekeys DEPS orveld_mainwindow)
