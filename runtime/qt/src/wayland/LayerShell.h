// SPDX-License-Identifier: MIT
#pragma once
// wlroots' layer-shell protocol, whose header names an argument "namespace", a keyword of C++:
// spelt otherwise while it is read, once what it includes has been.
#include <wayland-client.h>

#define namespace namespace_
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
