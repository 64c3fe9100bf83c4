# The Ansible role's judgement on this machine (tests/ansible/run): every
# host is this machine with a fake tolvex-linux. The play against guests is
# the real-firmware scenario "fleet".
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME ansible_role
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/run --work ${CMAKE_BINARY_DIR}/ansible-role-test)
  set_tests_properties(ansible_role PROPERTIES TIMEOUT 300 LABELS ansible)
endif()
