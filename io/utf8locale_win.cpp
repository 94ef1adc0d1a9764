// SPDX-License-Identifier: MIT
#include "utf8locale.h"

Utf8Locale::Utf8Locale() = default;

Utf8Locale::~Utf8Locale() = default;
