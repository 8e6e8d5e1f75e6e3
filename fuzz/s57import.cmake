# GDAL's update reader leaks a string per refused update; LSan's fast unwinder stops at CPLMalloc.
orveld_fuzzer(s57import SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/S57ImportFuzz.cpp
              CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/s57import DEPS orveld_chartengine
              LSAN_EXTRA leak:CPLMalloc)
