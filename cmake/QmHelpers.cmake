include(GoogleTest)

# The sanitizers' options for every test and the programs it starts (they inherit
# them). A leak fails the test (the suppressions cover the libraries under Qt: the
# fuzz replays of the window library take them too, see qm_fuzz_target's QT).
# ThreadSanitizer stops a process at its first report; it leaves out the memory calls
# (malloc, memmove, ...) made inside libraries built without it (Qt): it sees neither
# their own accesses nor their locks, so those calls alone would show Qt's correctly
# locked threads as racing. The paths stand in double quotes: the sanitizers split an
# option's value at blanks.
set(QM_LEAK_SUPPRESSIONS "LSAN_OPTIONS=suppressions=\"${CMAKE_SOURCE_DIR}/platform/dui/tests/lsan.supp\"")
set(QM_TEST_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1"
  ${QM_LEAK_SUPPRESSIONS}
  "TSAN_OPTIONS=suppressions=\"${CMAKE_SOURCE_DIR}/tests/tsan.supp\":halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1")

# Tests pass through pure pauses (countdowns, breathers between steps) this many times
# faster than real time, whatever clock speed a test sets for its reply limits; the
# programs they start inherit it.
set(QM_TEST_PAUSE_SPEED 1000)

# Folders whose tests start threads: the ThreadSanitizer build builds and runs these
# (label "threads", built by the target qm_thread_tests).
set(QM_THREAD_TEST_FOLDERS platform/core platform/serial platform/devices platform/diag platform/dui device engine app ui tests/e2e)

# Folders whose tests open terminals or judge permissions (what a user who is not root
# may open, read or write): ./test.sh, run as root, also runs these as such a user
# (label "unprivileged", scripts/unprivileged-tests.sh).
set(QM_UNPRIVILEGED_TEST_FOLDERS platform/core platform/serial platform/diag device engine tools/modsim tools/loaders ui tests/e2e)

# Folders whose test programs CTest runs case by case ("program.Suite.Case"), so that
# the cases of a long program spread over the cores: their cases take seconds (modsim,
# the tool and the loaders they start). A unit test program runs whole: its cases take
# milliseconds, less than a sanitizer process of their own costs to start and to
# check for leaks at its end (a second for a program on Qt).
set(QM_CASE_TEST_FOLDERS tests/e2e)

# qm_test(NAME name SOURCES a.cpp b.cpp LIBS lib1 lib2 [ENV VAR=value ...])
# One GoogleTest executable registered with CTest, whole or case by case (see above).
# A variable QM_TEST_ENV_<name> set by the caller adds to that program's environment.
function(qm_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(env "QM_BIN_DIR=${QM_BIN_DIR}" "QM_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "QUENMARK_PAUSE_SPEED=${QM_TEST_PAUSE_SPEED}"
      ${QM_TEST_SANITIZER_ENV} ${T_ENV} ${QM_TEST_ENV_${T_NAME}})
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(labels)
  if(folder IN_LIST QM_THREAD_TEST_FOLDERS)
    list(APPEND labels threads)
    set_property(GLOBAL APPEND PROPERTY QM_THREAD_TEST_TARGETS ${T_NAME})
  endif()
  if(folder IN_LIST QM_UNPRIVILEGED_TEST_FOLDERS)
    list(APPEND labels unprivileged)
  endif()
  if(NOT folder IN_LIST QM_CASE_TEST_FOLDERS)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 LABELS "${labels}")
    return()
  endif()
  # The cases are listed when the program is linked, in parallel with the rest of the
  # build (listing every program when CTest starts takes one after the other).
  gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_NAME}." DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 60
                       TEST_LIST ${T_NAME}_cases)
  # The cases' properties are set by a file of this configuration, not through the
  # listing's PROPERTIES: a list (the environment) does not pass through those, and a
  # listing keeps the properties of the day the program was linked.
  set(properties_file ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake)
  file(WRITE ${properties_file} "if(${T_NAME}_cases)\n  set_tests_properties(\${${T_NAME}_cases} PROPERTIES ENVIRONMENT [==[${env}]==] TIMEOUT 600 LABELS [==[${labels}]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties_file})
endfunction()

# qm_test_uses_programs(test): the programs a test starts are built before it runs
# (those that are part of the build; their folders come before the test's).
function(qm_test_uses_programs test)
  foreach(program qm_skin modsim Quenmark ProtocolServer BinLoader ThinModemFlashTool)
    if(TARGET ${program})
      add_dependencies(${test} ${program})
    endif()
  endforeach()
endfunction()

# qm_folder_library(NAME qm_x [LIBS deps...] [TEST_LIBS deps...] [TEST_ENV VAR=value ...])
# The library of one folder: every .cpp directly in the folder. Its tests: every
# tests/*_test.cpp becomes a test executable of its own, linked to the library.
function(qm_folder_library)
  cmake_parse_arguments(L "" "NAME" "LIBS;TEST_LIBS;TEST_ENV" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${L_NAME} STATIC ${sources})
    target_include_directories(${L_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${L_NAME} PUBLIC ${L_LIBS} Threads::Threads)
  else()
    # Headers only (so far).
    add_library(${L_NAME} INTERFACE)
    target_include_directories(${L_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${L_NAME} INTERFACE ${L_LIBS} Threads::Threads)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  file(GLOB test_support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  foreach(test IN LISTS tests)
    get_filename_component(stem ${test} NAME_WE)
    qm_test(NAME ${L_NAME}_${stem} SOURCES ${test} ${test_support} LIBS ${L_NAME} ${L_TEST_LIBS} ENV ${L_TEST_ENV})
  endforeach()
endfunction()

# qm_fuzz_target(NAME name LIBS lib1 lib2 [QT] [ENV VAR=value ...])
# The libFuzzer target fuzz/<name>_fuzz.cpp of a folder, with its corpus in
# fuzz/corpus/<name>/. Built with QM_FUZZ (clang) it is a fuzzer, one of fuzz_targets;
# otherwise it is linked to a replay main and the test fuzz_<name> runs it over its corpus.
# QT: the target runs Qt, whose libraries' leaks its replay suppresses.
function(qm_fuzz_target)
  cmake_parse_arguments(F "QT" "NAME" "LIBS;ENV" ${ARGN})
  if(F_QT)
    list(PREPEND F_ENV ${QM_LEAK_SUPPRESSIONS})
  endif()
  set(target ${F_NAME}_fuzz)
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/${F_NAME}_fuzz.cpp)
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(QM_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${target})
  else()
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzReplayMain.cpp)
    add_test(NAME fuzz_${F_NAME} COMMAND ${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${F_NAME})
    set_tests_properties(fuzz_${F_NAME} PROPERTIES ENVIRONMENT "${F_ENV}" TIMEOUT 600)
  endif()
endfunction()

# qm_static_closure(target OUT_VAR): the project's static libraries that `target` links,
# directly or through others.
function(qm_static_closure target out_var)
  set(statics)
  set(pending ${target})
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(links ${current} LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      if(TARGET ${link} AND NOT link IN_LIST statics)
        get_target_property(type ${link} TYPE)
        get_target_property(imported ${link} IMPORTED)
        if(type STREQUAL "STATIC_LIBRARY" AND NOT imported)
          list(APPEND statics ${link})
          list(APPEND pending ${link})
        endif()
      endif()
    endforeach()
  endwhile()
  set(${out_var} ${statics} PARENT_SCOPE)
endfunction()
