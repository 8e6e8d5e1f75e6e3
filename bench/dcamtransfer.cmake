# The data-centre control's HTTP transport beside curl over the same local filter service (gfs.grb).
orveld_benchmark(dcamtransfer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/DcamTransferBench.cpp DEPS orveld_dcam Qt6::Core)
if(TARGET bench_dcamtransfer)
  target_compile_definitions(bench_dcamtransfer PRIVATE ORVELD_TESTDATA_DIR="${ORVELD_TESTDATA}")
endif()
