orveld_fuzzer(s52library SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/S52LibraryFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/s52library DEPS orveld_chartengine Qt6::Gui)
