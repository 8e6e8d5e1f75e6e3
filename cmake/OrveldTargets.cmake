# Small helpers that give every folder the same shape:
#   orveld_library(<name> DEPS ...)        one library per folder: orveld_<name>, from the folder's *.cpp
#   orveld_folder_tests(<name> DEPS ...)   one test program per folder, from tests/*.cpp, run by ctest
#   orveld_fuzzer(<name> SOURCE f CORPUS d DEPS ... [LSAN_EXTRA suppression ...])
#                                          a libFuzzer target; under a compiler without libFuzzer the same
#                                          entry point runs its seed corpus as a ctest test
#   orveld_benchmark(<name> SOURCES ... DEPS ...)   a Google Benchmark program (not run by ctest)

set(ORVELD_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# GCC's -fsanitize=undefined leaves out float-cast-overflow (a double too large for the integer it is
# converted to); it is named explicitly so that both compilers catch it.
set(ORVELD_SANITIZERS address,undefined,float-cast-overflow)

function(orveld_apply_common target)
  target_compile_options(${target} PRIVATE ${ORVELD_WARNINGS})
  if(ORVELD_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=${ORVELD_SANITIZERS} -fno-omit-frame-pointer
                                             -fno-sanitize-recover=undefined,float-cast-overflow -O0)
    target_link_options(${target} PRIVATE -fsanitize=${ORVELD_SANITIZERS})
  endif()
  if(ORVELD_TSAN)
    # Only our own code is instrumented: races inside Qt or GDAL go to testing/tsan.supp.
    target_compile_options(${target} PRIVATE -fsanitize=thread -fno-omit-frame-pointer -O1)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
  if(ORVELD_LIBFUZZER AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Every library carries the coverage instrumentation libFuzzer steers by, not only the harness.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

function(orveld_setup_pch)
  # One shared precompiled header for every target that uses Qt; rebuilt once, not per target.
  add_library(orveld_pch STATIC "${CMAKE_SOURCE_DIR}/cmake/pch_dummy.cpp")
  target_link_libraries(orveld_pch PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(orveld_pch PRIVATE "${CMAKE_SOURCE_DIR}/cmake/orveld_pch.h")
  orveld_apply_common(orveld_pch)
endfunction()

function(orveld_library name)
  cmake_parse_arguments(ARG "QT_PCH" "" "DEPS;EXTRA_SOURCES" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp")
  file(GLOB _hdr CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/detail/*.h")
  set(_target orveld_${name})
  if(_src OR ARG_EXTRA_SOURCES)
    if(ORVELD_SHARED_LIBS)
      add_library(${_target} SHARED ${_src} ${_hdr} ${ARG_EXTRA_SOURCES})
      # Same compile line as the static form, so that one compiler cache serves both.
      set_target_properties(${_target} PROPERTIES DEFINE_SYMBOL "")
    else()
      add_library(${_target} STATIC ${_src} ${_hdr} ${ARG_EXTRA_SOURCES})
    endif()
    target_include_directories(${_target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${_target} PUBLIC ${ARG_DEPS} Threads::Threads)
    orveld_apply_common(${_target})
    if(ARG_QT_PCH)
      target_precompile_headers(${_target} REUSE_FROM orveld_pch)
    endif()
  else()
    # A folder whose code has not been written yet still gives a target to link against.
    add_library(${_target} INTERFACE)
    target_include_directories(${_target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${_target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

function(orveld_folder_tests name)
  cmake_parse_arguments(ARG "QT_PCH" "" "DEPS" ${ARGN})
  if(NOT ORVELD_BUILD_TESTS)
    return()
  endif()
  file(GLOB _src CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp")
  if(NOT _src)
    return()
  endif()
  set(_target orveld_${name}_tests)
  add_executable(${_target} ${_src})
  target_link_libraries(${_target} PRIVATE orveld_${name} orveld_testing ${ARG_DEPS} GTest::gtest GTest::gmock)
  orveld_apply_common(${_target})
  if(ARG_QT_PCH)
    target_precompile_headers(${_target} REUSE_FROM orveld_pch)
  endif()
  add_test(NAME ${name} COMMAND ${_target})
  set(_env "QT_QPA_PLATFORM=offscreen;ORVELD_TESTDATA=${ORVELD_TESTDATA};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
  if(ORVELD_TSAN)
    list(APPEND _env "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/tsan.supp:ignore_noninstrumented_modules=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 900)
endfunction()

function(orveld_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS;LSAN_EXTRA" ${ARGN})
  set(_target fuzz_${name})
  # The leak suppressions are built into every target, so a fuzzer started by hand (not by ctest, which
  # also passes LSAN_OPTIONS) does not stop on the libraries' own known leaks; LSAN_EXTRA adds a target's own.
  set(_supp "${CMAKE_BINARY_DIR}/fuzz/${name}_lsan.cpp")
  file(STRINGS "${CMAKE_SOURCE_DIR}/testing/lsan.supp" _lines REGEX "^[a-z_]+:")
  set(_text "")
  foreach(_line IN LISTS ARG_LSAN_EXTRA _lines)
    string(APPEND _text "           \"${_line}\\n\"\n")
  endforeach()
  file(CONFIGURE OUTPUT "${_supp}" CONTENT "// Made from testing/lsan.supp by orveld_fuzzer.\nextern \"C\" const char* __lsan_default_suppressions()\n{\n    return \"\"\n${_text}        ;\n}\n" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/testing/lsan.supp")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND ORVELD_LIBFUZZER)
    add_executable(${_target} ${ARG_SOURCE} "${_supp}")
    target_compile_options(${_target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${_target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${_target} ${ARG_SOURCE} "${CMAKE_SOURCE_DIR}/fuzz/CorpusDriver.cpp" "${_supp}")
  endif()
  target_link_libraries(${_target} PRIVATE ${ARG_DEPS})
  orveld_apply_common(${_target})
  if(ORVELD_BUILD_TESTS)
    # The seed corpus runs as a regression test whatever the compiler: it looks for crashes only. A
    # libFuzzer program only replays it (-runs=0) and never writes new inputs into the repository.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND ORVELD_LIBFUZZER)
      add_test(NAME fuzz_${name} COMMAND ${_target} -runs=0 "${ARG_CORPUS}")
    else()
      add_test(NAME fuzz_${name} COMMAND ${_target} "${ARG_CORPUS}")
    endif()
    set_tests_properties(fuzz_${name} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp"
      TIMEOUT 600)
  endif()
endfunction()

function(orveld_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ORVELD_BUILD_BENCH)
    return()
  endif()
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  # Same flags as the libraries it links (sanitizer builds need them at link time too).
  orveld_apply_common(bench_${name})
endfunction()
