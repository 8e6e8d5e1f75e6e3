orveld_fuzzer(setuptyped SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SetupTypedFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/setuptyped DEPS orveld_setup)
