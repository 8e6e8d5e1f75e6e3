orveld_fuzzer(sdlportrayal SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SdlPortrayalFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sdlportrayal DEPS orveld_davodo)
