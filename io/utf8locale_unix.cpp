// SPDX-License-Identifier: MIT
#include "utf8locale.h"

#include <clocale>
#include <locale.h>

namespace {

// Made once and kept: glibc builds C.UTF-8 in, so it is there on any system.
locale_t utf8Locale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    return locale;
}

} // namespace

Utf8Locale::Utf8Locale()
{
    if (const locale_t utf8 = utf8Locale())
        previous = uselocale(utf8);
}

Utf8Locale::~Utf8Locale()
{
    if (previous)
        uselocale(static_cast<locale_t>(previous));
}
