orveld_fuzzer(colourfiles SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/ColourFilesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/colourfiles DEPS orveld_presentation)
