/*
 * Parses a catalogue's JSON answer in one recursive pass and then answers questions about it
 * without building a tree. JsonDocument::parse() takes the text, repairs it and lets JsonParser
 * append one slot per value and per member name; a slot holds offsets into the text, not the value
 * itself. Types, names and strings are therefore worked out from the text each time they are asked
 * for. child() and find() move through the slots by their `next` links, and value() decodes what
 * they select. The text must not change once the slots exist, because the offsets refer to it.
 */
#include "Json.h"

#include <QList>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace kelvo::providers {

// Recursive descent over the document's text, used for one parse. Where a step returns false the
// slots may be half filled, so the document has to be dropped, as parse() does.
class JsonParser
{
public:
    explicit JsonParser(JsonDocument& document)
        : m_doc(document), m_text(document.m_text.constData()), m_size(document.m_text.size())
    {
    }

    bool parseDocument()
    {
        skipSpace();
        if (m_pos >= m_size || (m_text[m_pos] != '{' && m_text[m_pos] != '['))
            return false;
        // Reserved only after the first character has passed, so text that cannot be an answer
        // costs no allocation.
        m_doc.m_slots.reserve(slotBound());
        if (!parseValue(0))
            return false;
        skipSpace();
        // Anything but blanks behind the root fails the parse: `{} x` stops at the x.
        return m_pos == m_size;
    }

private:
    // Bounds the recursion of parseValue(), and with it the stack that a deeply nested text can
    // use. The root has depth 0, so a value at depth 513 is refused.
    static constexpr int maxDepth = 512;

    // An upper bound of the values and member names of the text, so that the list of slots
    // is allocated once: every value but the root follows a "[", "," or ":", every member
    // name a "{" or ",". Characters inside strings do not count.
    size_t slotBound() const
    {
        // Starts at 1 for the root. `{"a":[1,2]}` adds one each for "{", ":", "[" and ",", which
        // gives 5: the object, the name, the array and its two numbers.
        size_t count = 1;
        bool inString = false;
        for (qsizetype i = 0; i < m_size; ++i) {
            const char c = m_text[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == ',' || c == ':') {
                ++count;
            } else if (c == '[' || c == '{') {
                // An empty object or array opens nothing.
                qsizetype j = i + 1;
                while (j < m_size &&
                       (m_text[j] == ' ' || m_text[j] == '\t' || m_text[j] == '\n' || m_text[j] == '\r'))
                    ++j;
                if (j < m_size && m_text[j] != ']' && m_text[j] != '}')
                    ++count;
            }
        }
        return count;
    }

    void skipSpace()
    {
        while (m_pos < m_size && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' || m_text[m_pos] == '\n' ||
                                  m_text[m_pos] == '\r'))
            ++m_pos;
    }

    // Opens a slot at the current position and returns its index. An index stays right while
    // children are appended behind it, which a pointer into the vector would do only as long as
    // nothing reallocates. The casts to 32 bits rely on the size check in parse().
    size_t add()
    {
        m_doc.m_slots.push_back({quint32(m_pos), quint32(m_pos), 0, 0});
        return m_doc.m_slots.size() - 1;
    }

    // Completes a slot once m_pos is behind the value and all its children have been added, so
    // that the current slot count is the index of whatever follows it. In `{"a":[1,2]}` the array
    // is slot 2, ends at offset 10 and gets `next` 5, which skips both numbers.
    void close(size_t slot, quint32 count)
    {
        JsonDocument::Slot& s = m_doc.m_slots[slot];
        s.end = quint32(m_pos);
        s.next = quint32(m_doc.m_slots.size());
        s.count = count;
    }

    // Only the word itself is compared. `truex` passes here and fails in the caller, where the x
    // is neither a comma nor a closing bracket.
    bool literal(const char* word)
    {
        const qsizetype length = qsizetype(qstrlen(word));
        if (m_size - m_pos < length || qstrncmp(m_text + m_pos, word, size_t(length)) != 0)
            return false;
        m_pos += length;
        return true;
    }

    // Leaves m_pos behind the closing quote; false when the string is not closed.
    bool skipString()
    {
        ++m_pos;
        while (m_pos < m_size) {
            const char c = m_text[m_pos];
            // Steps over the escaped character too, so that `\"` does not end the string. A
            // backslash at the very end moves m_pos past m_size, which the check behind the loop
            // catches.
            if (c == '\\')
                m_pos += 2;
            else if (c == '"')
                break;
            else if (static_cast<unsigned char>(c) < 0x20)
                return false;
            else
                ++m_pos;
        }
        if (m_pos >= m_size)
            return false;
        ++m_pos;
        return true;
    }

    // A string as a value or as a member name. Its slot includes both quotes, which readers of the
    // text cut off again.
    bool string()
    {
        const size_t slot = add();
        if (!skipString())
            return false;
        close(slot, 0);
        return true;
    }

    bool skipNumber()
    {
        const qsizetype start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        // Takes a run of digits and tells whether there was at least one. That refuses `-`, `1.`
        // and `1e+`, where a part of the number is begun but left empty.
        auto digits = [this] {
            const qsizetype from = m_pos;
            while (m_pos < m_size && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (!digits())
            return false;
        if (m_pos < m_size && m_text[m_pos] == '.') {
            ++m_pos;
            if (!digits())
                return false;
        }
        if (m_pos < m_size && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_size && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (!digits())
                return false;
        }
        return m_pos > start;
    }

    // One value and everything inside it, appended to the slots in document order.
    bool parseValue(int depth)
    {
        if (depth > maxDepth)
            return false;
        skipSpace();
        if (m_pos >= m_size)
            return false;
        const char c = m_text[m_pos];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            const char closing = object ? '}' : ']';
            const size_t slot = add();
            ++m_pos;
            skipSpace();
            quint32 count = 0;
            // The empty case is settled before the loop, because the loop demands a value in each
            // round. For the same reason a comma before the closing bracket, as in `[1,]`, is
            // refused.
            if (m_pos < m_size && m_text[m_pos] == closing) {
                ++m_pos;
                close(slot, 0);
                return true;
            }
            while (true) {
                if (object) {
                    skipSpace();
                    // The name gets its slot directly before parseValue() adds the value, so a
                    // member's value is always at its name's index plus one. find() and
                    // valueOfChildSlot() depend on that.
                    if (m_pos >= m_size || m_text[m_pos] != '"' || !string())
                        return false;
                    skipSpace();
                    if (m_pos >= m_size || m_text[m_pos] != ':')
                        return false;
                    ++m_pos;
                }
                if (!parseValue(depth + 1))
                    return false;
                ++count;
                skipSpace();
                if (m_pos < m_size && m_text[m_pos] == ',') {
                    ++m_pos;
                    continue;
                }
                if (m_pos < m_size && m_text[m_pos] == closing) {
                    ++m_pos;
                    close(slot, count);
                    return true;
                }
                return false;
            }
        }
        if (c == '"')
            return string();
        // Slots are added before the word or number is checked; on failure the slot stays
        // unclosed, which does no harm since the whole parse fails.
        const size_t slot = add();
        bool ok = false;
        if (c == 't' || c == 'f')
            ok = literal(c == 't' ? "true" : "false");
        else if (c == 'n')
            ok = literal("null");
        else if (c == '-' || (c >= '0' && c <= '9'))
            ok = skipNumber();
        if (!ok)
            return false;
        close(slot, 0);
        return true;
    }

    JsonDocument& m_doc;
    const char* m_text;
    qsizetype m_size;
    qsizetype m_pos = 0;
};

std::optional<JsonDocument> JsonDocument::parse(const QByteArray& text)
{
    // Offsets are 32 bits; answers are capped far below that.
    if (text.size() >= qsizetype(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    JsonDocument document;
    document.m_text = text;
    // Some answers escape an already escaped quote once too often.
    if (text.contains("\\\"\\\""))
        document.m_text.replace("\\\"\\\"", "\\\"");
    JsonParser parser(document);
    if (!parser.parseDocument())
        return std::nullopt;
    return document;
}

JsonDocument::Type JsonDocument::type(Node node) const
{
    // The first character is enough to tell the type, since the parser skips blanks before it
    // opens a slot and lets only "-" and digits through to the default case.
    switch (m_text[m_slots[size_t(node)].begin]) {
    case '{':
        return Type::Object;
    case '[':
        return Type::Array;
    case '"':
        return Type::String;
    case 't':
    case 'f':
        return Type::Bool;
    case 'n':
        return Type::Null;
    default:
        return Type::Number;
    }
}

int JsonDocument::childCount(Node node) const
{
    // A node of −1 has no children, so the result of a failed find() can be passed in directly.
    if (node < 0)
        return 0;
    const Type t = type(node);
    return t == Type::Object || t == Type::Array ? int(m_slots[size_t(node)].count) : 0;
}

JsonDocument::Node JsonDocument::nextChildSlot(Node node, Node slot) const
{
    // An object's child is a name slot followed by its value.
    if (type(node) == Type::Object)
        slot += 1;
    return Node(m_slots[size_t(slot)].next);
}

JsonDocument::Node JsonDocument::valueOfChildSlot(Node node, Node slot) const
{
    return type(node) == Type::Object ? slot + 1 : slot;
}

JsonDocument::Node JsonDocument::child(Node node, int index) const
{
    if (node < 0 || index < 0 || index >= childCount(node))
        return -1;
    int at = 0;
    Node slot = firstChildSlot(node);
    // Resumes from the last call when it had the same parent and an index no higher than this one;
    // otherwise it walks from the first child. The document has a single cursor, so asking for a
    // child of another node in between, also through an array index in find(), makes the next call
    // for this parent start over.
    if (m_cursorParent == node && m_cursorIndex <= index) {
        at = m_cursorIndex;
        slot = m_cursorSlot;
    }
    for (; at < index; ++at)
        slot = nextChildSlot(node, slot);
    m_cursorParent = node;
    m_cursorIndex = index;
    m_cursorSlot = slot;
    return valueOfChildSlot(node, slot);
}

JsonDocument::Node JsonDocument::find(Node node, QStringView path) const
{
    if (path.startsWith(u'/')) {
        node = root();
        path = path.mid(1);
    }
    if (path.isEmpty())
        return node;
    qsizetype from = 0;
    // Takes one segment per round. For "image/original" `from` goes 0, 6, 15, and 15 is past the
    // length of 14, which ends the loop. A segment that selects nothing, or that is applied to a
    // string, number, bool or null, sets `node` to −1 and ends it as well.
    while (node >= 0 && from <= path.size()) {
        qsizetype slash = path.indexOf(u'/', from);
        if (slash < 0)
            slash = path.size();
        const QStringView segment = path.sliced(from, slash - from);
        from = slash + 1;
        const Type t = type(node);
        Node next = -1;
        if (t == Type::Object) {
            const QByteArray name = segment.toUtf8();
            Node slot = firstChildSlot(node);
            for (quint32 i = 0; i < m_slots[size_t(node)].count; ++i, slot = nextChildSlot(node, slot)) {
                const Slot& s = m_slots[size_t(slot)];
                const QByteArrayView written(m_text.constData() + s.begin + 1,
                                             qsizetype(s.end - s.begin - 2));
                // Names are compared as UTF-8 bytes and decoded only when they contain an escape.
                // The first match wins if a name occurs twice.
                if (written.contains('\\') ? decodeJsonString(written).toUtf8() == name : written == name) {
                    next = slot + 1;
                    break;
                }
            }
        } else if (t == Type::Array) {
            bool ok = false;
            const int index = segment.toInt(&ok);
            if (ok)
                next = child(node, index);
        }
        node = next;
    }
    return node;
}

QByteArray JsonDocument::rawText(Node node) const
{
    const Slot& s = m_slots[size_t(node)];
    return m_text.mid(s.begin, s.end - s.begin);
}

qsizetype JsonDocument::memoryUsed() const
{
    // Counts capacity rather than size, since the slots are reserved by an upper bound and may not
    // all be used.
    return m_text.capacity() + qsizetype(m_slots.capacity() * sizeof(Slot));
}

QString JsonDocument::value(Node node, QStringView path, const QString& fallback, bool raw) const
{
    const Node member = find(node, path);
    if (member < 0)
        return fallback;
    // The raw text of a string keeps its quotes, so an id written as `"12"` comes back with four
    // characters.
    if (raw)
        return type(member) == Type::Null ? fallback : QString::fromUtf8(rawText(member));
    if (type(member) != Type::String)
        return {};
    const Slot& s = m_slots[size_t(member)];
    return decodeJsonString(QByteArrayView(m_text).sliced(s.begin + 1, s.end - s.begin - 2));
}

QString decodeJsonString(QByteArrayView escaped)
{
    if (!escaped.contains('\\'))
        return QString::fromUtf8(escaped);
    // Collects UTF-8 bytes until they can be decoded together; decoding byte by byte would break
    // characters that take several bytes.
    QByteArray plain;
    plain.reserve(escaped.size());
    QString result;
    auto flush = [&] {
        result += QString::fromUtf8(plain);
        plain.clear();
    };
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        // A lone backslash at the end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 >= escaped.size()) {
            plain += c;
            continue;
        }
        const char e = escaped[++i];
        switch (e) {
        case 'b':
            plain += '\b';
            break;
        case 'f':
            plain += '\f';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        case 't':
            plain += '\t';
            break;
        case 'v':
            plain += '\v';
            break;
        case 'u': {
            // Four hex digits, nothing else: a number reader would also take a blank, a sign
            // or "0x" and turn "\u+00a" into a line feed.
            const QByteArrayView digits =
                escaped.sliced(i + 1, std::min<qsizetype>(4, escaped.size() - i - 1));
            const bool hex =
                digits.size() == 4 && std::all_of(digits.begin(), digits.end(), [](char d) {
                    return (d >= '0' && d <= '9') || (d >= 'a' && d <= 'f') || (d >= 'A' && d <= 'F');
                });
            if (hex) {
                flush();
                result += QChar(digits.toUShort(nullptr, 16));
                // Ends on the last digit; the loop's own increment moves on to the character
                // behind it.
                i += 4;
            } else {
                plain += 'u';
            }
            break;
        }
        default:
            plain += e;
        }
    }
    flush();
    return result;
}

} // namespace kelvo::providers
