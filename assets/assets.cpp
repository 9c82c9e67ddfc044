// SPDX-License-Identifier: MIT
// velquine_assets carries only Qt resource objects, which qt_add_resources
// attaches to whatever links the library; CMake still wants one source of
// the library's own.
namespace velquine::assets {}
