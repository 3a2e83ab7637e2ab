# Every test has a time limit, so that a hang fails within minutes and ctest names the test
# ("***Timeout") instead of the run waiting for CI's own limit. On a quiet machine most tests
# run in under 5 s and the longest (real_hosts_test, editor_memcheck) in under 20 s; the
# limits leave room for a busy machine, and three times more for the sanitizer builds.
# A test that sets its own limit (the fuzzer) keeps it.

set(voz_long_tests real_hosts_test editor_memcheck plugin_validator)

get_property(voz_tests DIRECTORY PROPERTY TESTS)
foreach(voz_test IN LISTS voz_tests)
    get_test_property(${voz_test} TIMEOUT voz_limit)
    if(voz_limit)
        continue()
    endif()
    set(voz_limit 240)
    if(voz_test IN_LIST voz_long_tests)
        set(voz_limit 600)
    endif()
    if(VOZ_SANITIZER)
        math(EXPR voz_limit "${voz_limit} * 3")
    endif()
    set_tests_properties(${voz_test} PROPERTIES TIMEOUT ${voz_limit})
endforeach()
