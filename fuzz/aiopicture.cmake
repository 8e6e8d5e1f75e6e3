orveld_fuzzer(aiopicture SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/AioPictureFuzz.cpp CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/aiopicture DEPS orveld_chartengine Qt6::Widgets)
