# SPDX-License-Identifier: MIT
# The warnings every target of the project is built with, as an interface target to link
# PRIVATE: they bind the project's own code and never reach a consumer's.
add_library(velquine_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(velquine_warnings INTERFACE -Wall -Wextra)
elseif(MSVC)
  target_compile_options(velquine_warnings INTERFACE /W4)
endif()
