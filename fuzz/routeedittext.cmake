orveld_fuzzer(routeedittext SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/RouteEditTextFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/routeedittext DEPS orveld_userobjects)
