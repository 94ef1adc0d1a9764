// SPDX-License-Identifier: MIT
#include "keyvalues.h"

#include <optional>

namespace {

struct Token
{
    enum Kind { Text, Open, Close, Condition, End, Broken } kind = End;
    QString text; // a condition: what stands between its brackets
    qsizetype start = 0;
    bool cutByEnd = false; // an unquoted token that the end of the text ended
    KeyValueFault fault = KeyValueFault::None; // why a token is broken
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
    explicit Reader(QStringView text)
        : text(text)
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
    int lineOf(qsizetype position);
    QStringView text;
    qsizetype at = 0;
    qsizetype counted = 0; // lines are counted up to here
    int lines = 1;
};

int Reader::lineOf(qsizetype position)
{
    if (position < counted) {
        counted = 0;
        lines = 1;
    }
    lines += int(text.mid(counted, position - counted).count(u'\n'));
    counted = position;
    return lines;
}

bool Reader::fail(KeyValueFault why, int line)
{
    fault = why;
    faultLine = line;
    return false;
}

void Reader::skipSpaceAndComments()
{
    while (at < text.size()) {
        if (text.at(at).isSpace()) {
            ++at;
        } else if (text.mid(at).startsWith(u"//")) {
            const qsizetype lineEnd = text.indexOf(u'\n', at);
            at = lineEnd < 0 ? text.size() : lineEnd + 1;
        } else {
            return;
        }
    }
}

Token Reader::next()
{
    skipSpaceAndComments();
    Token token;
    token.start = at;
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
                token.text = text.mid(at + 1, end - at - 1).toString();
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
        while (at < text.size() && text.at(at) != u'"' && text.at(at) != u'\\')
            ++at;
        token.text = text.sliced(start, at - start).toString();
        if (at < text.size() && text.at(at) == u'"') {
            ++at;
            return token;
        }
        for (; at < text.size(); ++at) {
            QChar c = text.at(at);
            if (c == u'"') {
                ++at;
                return token;
            }
            // Only \\ and \" are escapes; any other backslash stands for itself.
            if (c == u'\\' && at + 1 < text.size()
                && (text.at(at + 1) == u'\\' || text.at(at + 1) == u'"'))
                c = text.at(++at);
            token.text += c;
        }
        token.kind = Token::Broken;
        token.fault = KeyValueFault::OpenQuote;
        token.text.clear();
        return token;
    }
    const qsizetype start = at;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c.isSpace() || c == u'"' || c == u'{' || c == u'}')
            break;
        ++at;
    }
    token.text = text.mid(start, at - start).toString();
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
            = condition.kind == Token::Condition ? conditionHolds(condition.text) : std::nullopt;
    if (!held)
        return fail(KeyValueFault::BadCondition, lineOf(condition.start));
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
            return fail(token.fault, lineOf(token.start));
        if (token.kind == Token::Open)
            return fail(KeyValueFault::BlockWithoutKey, lineOf(token.start));
        if (depth > 0 && (token.kind == Token::End || token.kind == Token::Text))
            return fail(KeyValueFault::OpenBlock, blockLine);
        if (keyLine == 0 && token.kind == Token::Condition)
            return fail(KeyValueFault::ConditionWithoutKey, lineOf(token.start));
        return fail(KeyValueFault::KeyWithoutValue, keyLine);
    };
    for (;;) {
        Token key = next();
        if (key.kind == Token::End && depth == 0)
            return true;
        if (key.kind == Token::Close)
            return depth > 0 || fail(KeyValueFault::StrayClosingBrace, lineOf(key.start));
        if (!usable(key))
            return failAt(key, 0);
        const int line = lineOf(key.start);
        bool holds = true;
        if (!followingConditionHolds(holds))
            return false;
        Token value = next();
        if (usable(value)) {
            if (!followingConditionHolds(holds))
                return false;
            if (holds)
                keys.append({std::move(key.text), std::move(value.text), {}, false, line});
            continue;
        }
        if (value.kind != Token::Open)
            return failAt(value, line);
        if (depth + 1 > keyValueDepthLimit)
            return fail(KeyValueFault::TooDeep, lineOf(value.start));
        KeyValue block {std::move(key.text), {}, {}, true, line};
        const bool closed = readKeys(block.block, depth + 1, line);
        if (holds)
            keys.append(std::move(block));
        if (!closed)
            return false;
    }
}

} // namespace

KeyValueReading parseKeyValues(QStringView text)
{
    KeyValueReading reading;
    Reader reader(text);
    reading.complete = reader.readKeys(reading.keys, 0);
    reading.fault = reader.fault;
    reading.faultLine = reader.faultLine;
    return reading;
}

const KeyValue *findKey(const QList<KeyValue> &keys, QStringView name)
{
    for (const KeyValue &key : keys) {
        if (key.key.compare(name, Qt::CaseInsensitive) == 0)
            return &key;
    }
    return nullptr;
}
