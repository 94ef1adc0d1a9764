// SPDX-License-Identifier: MIT
#ifndef QUORVANE_UTF8LOCALE_H
#define QUORVANE_UTF8LOCALE_H

// While it lives, the calling thread's C library takes multibyte text as
// UTF-8, whatever the user's locale: libarchive converts names from and to
// it, and in a locale of ASCII alone it loses every other letter. Nothing
// changes on Windows, where libarchive keeps names in UTF-16.
class Utf8Locale
{
public:
    Utf8Locale();
    ~Utf8Locale();
    Utf8Locale(const Utf8Locale &) = delete;
    Utf8Locale &operator=(const Utf8Locale &) = delete;

private:
    void *previous = nullptr;
};

#endif
