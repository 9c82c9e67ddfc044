// SPDX-License-Identifier: MIT
#pragma once
// What tests stand in for and watch in the runtime: install one with
// Seam<Service>::Override for the length of a test.
#include "backend/Observers.h"
#include "backend/Services.h"
#include "base/Seam.h"
