# What to do when a tool that a group of tests needs is missing. On a developer's
# machine the group is left out with a warning that names what to install; on CI
# (-DKLADR_REQUIRE_ALL_TESTS=ON, set by .ci/run) it is a configure error, so a
# suite that silently lost a group of tests can never pass.
option(KLADR_REQUIRE_ALL_TESTS "A tool that a test group needs and cannot be found stops the configure" OFF)

function(kladr_test_tool_missing text)
  set(hint "scripts/install-deps.sh --for-tests installs it")
  if(KLADR_REQUIRE_ALL_TESTS)
    message(FATAL_ERROR "${text} (${hint}; KLADR_REQUIRE_ALL_TESTS is ON)")
  else()
    message(WARNING "${text} (${hint})")
  endif()
endfunction()
