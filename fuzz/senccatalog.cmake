orveld_fuzzer(senccatalog SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/SencCatalogFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/senccatalog DEPS orveld_chartloader orveld_davodo)
