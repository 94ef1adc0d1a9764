// SPDX-License-Identifier: MIT
#ifndef QUORVANE_KEYVALUES_H
#define QUORVANE_KEYVALUES_H

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

// One key of a text in Valve's key-value format: a text value, or a block of
// keys of its own.
struct KeyValue
{
    QString key;
    QString value; // empty for a block
    QList<KeyValue> block;
    bool isBlock = false;
    int line = 0; // the line the key is on, counted from 1
};

// Why a reading stopped.
enum class KeyValueFault {
    None,
    StrayClosingBrace, // a closing brace outside every block
    BlockWithoutKey, // an opening brace where a key belongs
    KeyWithoutValue, // a key followed by a closing brace, a condition or the end
    OpenQuote, // a quoted token that the end of the text cuts off
    OpenBlock, // the text ends inside a block
    TooDeep, // a block nested deeper than keyValueDepthLimit
    BadCondition, // a condition not closed on its line, or not of the known form
    ConditionWithoutKey, // a condition where a key belongs
};

struct KeyValueReading
{
    QList<KeyValue> keys; // the top level, as far as the text was well formed
    bool complete = false; // false when reading stopped at a fault
    KeyValueFault fault = KeyValueFault::None;
    int faultLine = 0; // the line where the faulty token starts (the last line at the end)
};

// Blocks nest at most this deep; a deeper one is a fault.
inline constexpr int keyValueDepthLimit = 64;

// Reads the key-value text: quoted tokens (with the escapes \\ and \") and
// unquoted ones, blocks in braces, // comments. A fault (a stray or missing
// brace, an unterminated quote, a key without a value, nesting too deep) ends
// the reading; what was read before it is kept. An unquoted token cut off by
// the end of the text inside a block is not kept.
//
// A condition in brackets may follow a value, or a key before its block:
// "posterTitle" "#Title" [$!ENGLISH]. Its terms are $NAME or its negation
// (!$NAME or $!NAME), joined by || and && and taken from left to right; names
// ignore case. They are evaluated as the Windows game in English has them:
// $WIN32, $WINDOWS and $ENGLISH hold, every other name ($X360, $PS3, $OSX,
// $LINUX, $POSIX, ...) does not; the game on Linux is the Windows build run
// through Proton. A key whose condition fails is left out. (Valve Developer
// Community, "List of L4D missions files": [$!ENGLISH] on texts shown only in
// other languages; the TF2 HUD wiki's "Conditionals": the names and their
// negation; vdf-parser's README: || and &&, processed from left to right.)
//
// `keepText`, when given, tells which keys with a text value to keep, by the
// depth of their block (0 for the top level) and their key; the others are
// read as the format asks and left out, at no cost of a copy.
using KeyValueFilter = std::function<bool(int depth, QStringView key)>;
KeyValueReading parseKeyValues(QStringView text, const KeyValueFilter &keepText = {});

// The first of `keys` named `name`, letter case ignored; null when none is.
const KeyValue *findKey(const QList<KeyValue> &keys, QStringView name);

#endif
