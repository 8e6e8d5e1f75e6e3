# Small helpers that give every folder the same shape:
#   orveld_library(<name> DEPS ...)        one library per folder: orveld_<name>, from the folder's *.cpp
#   orveld_folder_tests(<name> DEPS ...)   one test program per folder, from tests/*.cpp, run by ctest
#                                          (SHARDS n: as n entries side by side; see below)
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

# The ctest environment of a folder's test program: offscreen Qt, the test data, the sanitizers' suppressions.
function(orveld_test_environment out)
  set(_env "QT_QPA_PLATFORM=offscreen;ORVELD_TESTDATA=${ORVELD_TESTDATA};LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/lsan.supp;ASAN_OPTIONS=detect_leaks=1")
  if(ORVELD_TSAN)
    list(APPEND _env "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/testing/tsan.supp:ignore_noninstrumented_modules=1")
  endif()
  set(${out} "${_env}" PARENT_SCOPE)
endfunction()

# A GoogleTest filter of whole suites: each suite's tests, those of its parameterised instances (Inst/Suite.*)
# and of its typed forms (Suite/0.*).
function(orveld_suite_filter out)
  set(_patterns "")
  foreach(_suite IN LISTS ARGN)
    list(APPEND _patterns "${_suite}.*" "*/${_suite}.*" "${_suite}/*.*")
  endforeach()
  list(JOIN _patterns ":" _joined)
  set(${out} "${_joined}" PARENT_SCOPE)
endfunction()

# Adds ctest entries that run a test program in shards side by side: entry <name>_<i>of<n> runs every n-th test
# (GoogleTest's own sharding, GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), so that each test, a new one too,
# runs in exactly one entry. FILTER narrows the tests first (a GoogleTest filter); ENVIRONMENT, TIMEOUT and
# COST go to every entry (a higher COST starts an entry earlier, before ctest has timings of its own).
function(orveld_sharded_test name)
  cmake_parse_arguments(ARG "" "COMMAND;SHARDS;FILTER;TIMEOUT;COST" "ENVIRONMENT" ${ARGN})
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 1)
    message(FATAL_ERROR "orveld_sharded_test(${name}): SHARDS must be 1 or more")
  endif()
  set(_args "")
  if(ARG_FILTER)
    set(_args "--gtest_filter=${ARG_FILTER}")
  endif()
  math(EXPR _last "${ARG_SHARDS} - 1")
  foreach(_index RANGE ${_last})
    math(EXPR _number "${_index} + 1")
    if(ARG_SHARDS EQUAL 1)
      set(_entry ${name})
    else()
      set(_entry ${name}_${_number}of${ARG_SHARDS})
    endif()
    add_test(NAME ${_entry} COMMAND ${ARG_COMMAND} ${_args})
    set(_env "${ARG_ENVIRONMENT}")
    if(ARG_SHARDS GREATER 1)
      list(APPEND _env "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${_index}")
    endif()
    set_tests_properties(${_entry} PROPERTIES ENVIRONMENT "${_env}")
    if(ARG_TIMEOUT)
      set_tests_properties(${_entry} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
    if(ARG_COST)
      set_tests_properties(${_entry} PROPERTIES COST ${ARG_COST})
    endif()
  endforeach()
endfunction()

# SHARDS n: the program runs as n ctest entries side by side (orveld_sharded_test), for a program that alone
# would take most of CI's wall time. OWN_SUITES: suites that the folder runs in entries of its own (another
# screen, say); the shards leave them out. COST: see orveld_sharded_test.
function(orveld_folder_tests name)
  cmake_parse_arguments(ARG "QT_PCH" "SHARDS;COST" "DEPS;OWN_SUITES" ${ARGN})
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
  orveld_test_environment(_env)
  if(ARG_SHARDS OR ARG_OWN_SUITES)
    if(NOT ARG_SHARDS)
      set(ARG_SHARDS 1)
    endif()
    set(_filter "")
    if(ARG_OWN_SUITES)
      orveld_suite_filter(_own ${ARG_OWN_SUITES})
      set(_filter "-${_own}")
    endif()
    orveld_sharded_test(${name} COMMAND ${_target} SHARDS ${ARG_SHARDS} FILTER "${_filter}" ENVIRONMENT "${_env}"
                        TIMEOUT 900 COST "${ARG_COST}")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${_target})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 900)
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
endfunction()

# Writes the source file `file` that builds testing/lsan.supp (and the extra lines) into a program, for a
# program started by hand or by another program rather than by ctest (which passes LSAN_OPTIONS): it does not
# stop on the libraries' own known leaks. `maker` names the caller in the file's first line.
function(orveld_lsan_source file maker)
  file(STRINGS "${CMAKE_SOURCE_DIR}/testing/lsan.supp" _lines REGEX "^[a-z_]+:")
  set(_text "")
  foreach(_line IN LISTS ARGN _lines)
    string(APPEND _text "           \"${_line}\\n\"\n")
  endforeach()
  file(CONFIGURE OUTPUT "${file}" CONTENT "// Made from testing/lsan.supp by ${maker}.\nextern \"C\" const char* __lsan_default_suppressions()\n{\n    return \"\"\n${_text}        ;\n}\n" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/testing/lsan.supp")
endfunction()

function(orveld_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS;LSAN_EXTRA" ${ARGN})
  set(_target fuzz_${name})
  # The leak suppressions are built into every target (a fuzzer started by hand); LSAN_EXTRA adds a
  # target's own.
  set(_supp "${CMAKE_BINARY_DIR}/fuzz/${name}_lsan.cpp")
  orveld_lsan_source("${_supp}" orveld_fuzzer ${ARG_LSAN_EXTRA})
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
