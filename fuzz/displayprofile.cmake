orveld_fuzzer(displayprofile SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/DisplayProfileFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/displayprofile DEPS orveld_colourconverter)
