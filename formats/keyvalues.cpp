// SPDX-License-Identifier: MIT
#include "keyvalues.h"

#include <optional>

namespace {

struct Token
{
    enum Kind { Text, Open, Close, Condition, End, Broken } kind = End;
    // The token's text in the reader's text (a condition: what stands
    // between its brackets); one with escapes is in `unescaped` instead.
    QStringView view;
    QString unescaped;
    bool escaped = false;
    int line = 0; // the line the token starts on
    bool cutByEnd = false; // an unquoted token that the end of the text ended
    KeyValueFault fault = KeyValueFault::None; // why a token is broken
    // Views are made strings only for the keys kept, so that skipping a key
    // costs no copy.
    QString text() const { return escaped ? unescaped : view.toString(); }
    QStringView textView() const { return escaped ? QStringView(unescaped) : view; }
};

bool isNameCharacter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
            || c == u'_';
}

bool nameHolds(QStringView name)
{
    for (const char *holding : {"WIN32", "WINDOWS", "ENGLISH"}) {
        if (name.compare(QLatin1String(holding), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether the condition between brackets holds; none when it is not of the
// form $NAME, !$NAME or $!NAME joined by || and &&.
std::optional<bool> conditionHolds(QStringView condition)
{
    QString terms = condition.toString();
    terms.remove(u' ').remove(u'\t').remove(u'\r');
    qsizetype at = 0;
    bool holds = false;
    QChar join = u'|';
    for (;;) {
        bool negated = false;
        if (at < terms.size() && terms.at(at) == u'!') {
            negated = true;
            ++at;
        }
        if (at == terms.size() || terms.at(at) != u'$')
            return std::nullopt;
        ++at;
        if (!negated && at < terms.size() && terms.at(at) == u'!') {
            negated = true;
            ++at;
        }
        const qsizetype start = at;
        while (at < terms.size() && isNameCharacter(terms.at(at)))
            ++at;
        if (at == start)
            return std::nullopt;
        const bool term = nameHolds(QStringView(terms).mid(start, at - start)) != negated;
        holds = join == u'|' ? holds || term : holds && term;
        if (at == terms.size())
            return holds;
        const QStringView op = QStringView(terms).mid(at, 2);
        if (op != u"||" && op != u"&&")
            return std::nullopt;
        join = op.at(0);
        at += 2;
    }
}

class Reader
{
public:
    Reader(QStringView text, const KeyValueFilter &keepText)
        : text(text)
        , keepText(keepText)
    { }
    // Reads keys into `keys` up to the end of the block at `depth` (the end
    // of the text at depth 0); false at a fault, which is then recorded.
    bool readKeys(QList<KeyValue> &keys, int depth, int blockLine = 0);
    KeyValueFault fault = KeyValueFault::None;
    int faultLine = 0;

private:
    Token next();
    void skipSpaceAndComments();
    // Whether a condition follows, and holds; false after recording a fault
    // when one follows that is not of the known form.
    bool followingConditionHolds(bool &holds);
    bool fail(KeyValueFault why, int line);
    QStringView text;
    const KeyValueFilter &keepText;
    qsizetype at = 0;
    // The line `at` is on, counted as the reading passes each line end: no
    // second pass over the text.
    int line = 1;
};

bool Reader::fail(KeyValueFault why, int line)
{
    fault = why;
    faultLine = line;
    return false;
}

void Reader::skipSpaceAndComments()
{
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c.isSpace()) {
            line += c == u'\n';
            ++at;
        } else if (c == u'/' && at + 1 < text.size() && text.at(at + 1) == u'/') {
            const qsizetype lineEnd = text.indexOf(u'\n', at);
            at = lineEnd < 0 ? text.size() : lineEnd + 1;
            line += lineEnd >= 0;
        } else {
            return;
        }
    }
}

Token Reader::next()
{
    skipSpaceAndComments();
    Token token;
    token.line = line;
    if (at == text.size())
        return token;
    const QChar first = text.at(at);
    if (first == u'{' || first == u'}') {
        ++at;
        token.kind = first == u'{' ? Token::Open : Token::Close;
        return token;
    }
    if (first == u'[') {
        // A condition closes on its own line.
        for (qsizetype end = at + 1; end < text.size() && text.at(end) != u'\n'; ++end) {
            if (text.at(end) == u']') {
                token.kind = Token::Condition;
                token.view = text.sliced(at + 1, end - at - 1);
                at = end + 1;
                return token;
            }
        }
        token.kind = Token::Broken;
        token.fault = KeyValueFault::BadCondition;
        return token;
    }
    token.kind = Token::Text;
    if (first == u'"') {
        // Most tokens hold no escape: taken whole, not a character at a time.
        const qsizetype start = ++at;
        for (QChar c; at < text.size() && (c = text.at(at)) != u'"' && c != u'\\'; ++at)
            line += c == u'\n';
        token.view = text.sliced(start, at - start);
        if (at < text.size() && text.at(at) == u'"') {
            ++at;
            return token;
        }
        token.escaped = true;
        token.unescaped = token.view.toString();
        for (; at < text.size(); ++at) {
            QChar c = text.at(at);
            line += c == u'\n';
            if (c == u'"') {
                ++at;
                return token;
            }
            // Only \\ and \" are escapes; any other backslash stands for itself.
            if (c == u'\\' && at + 1 < text.size()
                && (text.at(at + 1) == u'\\' || text.at(at + 1) == u'"'))
                c = text.at(++at);
            token.unescaped += c;
        }
        token.kind = Token::Broken;
        token.fault = KeyValueFault::OpenQuote;
        token.unescaped.clear();
        return token;
    }
    const qsizetype start = at;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c.isSpace() || c == u'"' || c == u'{' || c == u'}')
            break;
        ++at;
    }
    token.view = text.sliced(start, at - start);
    token.cutByEnd = at == text.size();
    return token;
}

bool Reader::followingConditionHolds(bool &holds)
{
    skipSpaceAndComments();
    if (at == text.size() || text.at(at) != u'[')
        return true;
    const Token condition = next();
    const std::optional<bool> held
            = condition.kind == Token::Condition ? conditionHolds(condition.view) : std::nullopt;
    if (!held)
        return fail(KeyValueFault::BadCondition, condition.line);
    holds = holds && *held;
    return true;
}

bool Reader::readKeys(QList<KeyValue> &keys, int depth, int blockLine)
{
    // Inside a block the end of the text is a fault, and a token that it
    // ended may have been cut short.
    const auto usable = [depth](const Token &token) {
        return token.kind == Token::Text && !(token.cutByEnd && depth > 0);
    };
    // Records why `token`, read where a key (or the value of the key on
    // `keyLine`) belongs, ends the reading: a block left open is told at the
    // line of its key, a missing value at the line of the key.
    const auto failAt = [&](const Token &token, int keyLine) {
        if (token.kind == Token::Broken)
            return fail(token.fault, token.line);
        if (token.kind == Token::Open)
            return fail(KeyValueFault::BlockWithoutKey, token.line);
        if (depth > 0 && (token.kind == Token::End || token.kind == Token::Text))
            return fail(KeyValueFault::OpenBlock, blockLine);
        if (keyLine == 0 && token.kind == Token::Condition)
            return fail(KeyValueFault::ConditionWithoutKey, token.line);
        return fail(KeyValueFault::KeyWithoutValue, keyLine);
    };
    for (;;) {
        Token key = next();
        if (key.kind == Token::End && depth == 0)
            return true;
        if (key.kind == Token::Close)
            return depth > 0 || fail(KeyValueFault::StrayClosingBrace, key.line);
        if (!usable(key))
            return failAt(key, 0);
        const int line = key.line;
        bool holds = true;
        if (!followingConditionHolds(holds))
            return false;
        Token value = next();
        if (usable(value)) {
            if (!followingConditionHolds(holds))
                return false;
            if (holds && (!keepText || keepText(depth, key.textView())))
                keys.append({key.text(), value.text(), {}, false, line});
            continue;
        }
        if (value.kind != Token::Open)
            return failAt(value, line);
        if (depth + 1 > keyValueDepthLimit)
            return fail(KeyValueFault::TooDeep, value.line);
        KeyValue block {key.text(), {}, {}, true, line};
        const bool closed = readKeys(block.block, depth + 1, line);
        if (holds)
            keys.append(std::move(block));
        if (!closed)
            return false;
    }
}

// Whether two key names are equal with letter case ignored. Keys are ASCII
// as a rule, compared here without Qt's Unicode tables; letter case folds
// code unit by code unit, so names of different lengths never match.
bool sameKeyName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    return true;
}

} // namespace

KeyValueReading parseKeyValues(QStringView text, const KeyValueFilter &keepText)
{
    KeyValueReading reading;
    Reader reader(text, keepText);
    reading.complete = reader.readKeys(reading.keys, 0);
    reading.fault = reader.fault;
    reading.faultLine = reader.faultLine;
    return reading;
}

const KeyValue *findKey(const QList<KeyValue> &keys, QStringView name)
{
    for (const KeyValue &key : keys) {
        if (sameKeyName(key.key, name))
            return &key;
    }
    return nullptr;
}
