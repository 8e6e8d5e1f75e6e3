orveld_fuzzer(loadernames SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/LoaderNamesFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/loadernames DEPS orveld_chartloader)
