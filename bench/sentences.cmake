orveld_benchmark(sentences SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/SentenceBench.cpp DEPS orveld_sensors)
if(TARGET bench_sentences)
  target_compile_definitions(bench_sentences PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
