orveld_benchmark(overlay SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/OverlayBench.cpp DEPS orveld_overlays Qt6::Gui)
if(TARGET bench_overlay)
  target_compile_definitions(bench_overlay PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
