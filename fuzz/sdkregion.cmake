orveld_fuzzer(sdkregion SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SdkRegionFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/sdkregion DEPS orveld_davodo)
