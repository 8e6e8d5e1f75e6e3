orveld_fuzzer(winfo SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/WinfoFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/winfo DEPS orveld_weatherdownload)
