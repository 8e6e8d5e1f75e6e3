orveld_fuzzer(registry SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RegistryFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/registry DEPS orveld_os)
