#include "Json.h"

#include <QList>
#include <QStringView>

namespace kelvo::providers {

class JsonParser
{
public:
    explicit JsonParser(JsonDocument& document) : m_doc(document), m_text(document.m_text) {}

    bool parseDocument()
    {
        skipSpace();
        if (m_pos >= m_text.size() || (m_text[m_pos] != '{' && m_text[m_pos] != '['))
            return false;
        if (parseValue(0) < 0)
            return false;
        skipSpace();
        return m_pos == m_text.size();
    }

private:
    static constexpr int maxDepth = 512;

    void skipSpace()
    {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t' ||
                                         m_text[m_pos] == '\n' || m_text[m_pos] == '\r'))
            ++m_pos;
    }

    JsonDocument::Node add(JsonDocument::Type type, qsizetype begin)
    {
        m_doc.m_values.push_back({type, begin, begin, {}, {}});
        return JsonDocument::Node(m_doc.m_values.size() - 1);
    }

    bool literal(const char* word)
    {
        const qsizetype length = qsizetype(qstrlen(word));
        if (m_text.mid(m_pos, length) != word)
            return false;
        m_pos += length;
        return true;
    }

    // Leaves m_pos behind the closing quote; false when the string is not closed.
    bool skipString()
    {
        ++m_pos;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\\')
                m_pos += 2;
            else if (c == '"')
                break;
            else if (static_cast<unsigned char>(c) < 0x20)
                return false;
            else
                ++m_pos;
        }
        if (m_pos >= m_text.size())
            return false;
        ++m_pos;
        return true;
    }

    bool skipNumber()
    {
        const qsizetype start = m_pos;
        if (m_text[m_pos] == '-')
            ++m_pos;
        auto digits = [this] {
            const qsizetype from = m_pos;
            while (m_pos < m_text.size() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (!digits())
            return false;
        if (m_pos < m_text.size() && m_text[m_pos] == '.') {
            ++m_pos;
            if (!digits())
                return false;
        }
        if (m_pos < m_text.size() && (m_text[m_pos] == 'e' || m_text[m_pos] == 'E')) {
            ++m_pos;
            if (m_pos < m_text.size() && (m_text[m_pos] == '+' || m_text[m_pos] == '-'))
                ++m_pos;
            if (!digits())
                return false;
        }
        return m_pos > start;
    }

    JsonDocument::Node parseValue(int depth)
    {
        if (depth > maxDepth)
            return -1;
        skipSpace();
        if (m_pos >= m_text.size())
            return -1;
        const qsizetype begin = m_pos;
        const char c = m_text[m_pos];
        JsonDocument::Node node = -1;
        if (c == '{') {
            node = add(JsonDocument::Type::Object, begin);
            ++m_pos;
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                ++m_pos;
            } else {
                while (true) {
                    skipSpace();
                    if (m_pos >= m_text.size() || m_text[m_pos] != '"')
                        return -1;
                    const qsizetype nameBegin = m_pos;
                    if (!skipString())
                        return -1;
                    const QByteArray name =
                        decodeJsonString(QByteArrayView(m_text).sliced(nameBegin + 1, m_pos - nameBegin - 2))
                            .toUtf8();
                    skipSpace();
                    if (m_pos >= m_text.size() || m_text[m_pos] != ':')
                        return -1;
                    ++m_pos;
                    const JsonDocument::Node member = parseValue(depth + 1);
                    if (member < 0)
                        return -1;
                    m_doc.m_values[size_t(node)].members.emplace_back(name, member);
                    skipSpace();
                    if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                        ++m_pos;
                        continue;
                    }
                    if (m_pos < m_text.size() && m_text[m_pos] == '}') {
                        ++m_pos;
                        break;
                    }
                    return -1;
                }
            }
        } else if (c == '[') {
            node = add(JsonDocument::Type::Array, begin);
            ++m_pos;
            skipSpace();
            if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                ++m_pos;
            } else {
                while (true) {
                    const JsonDocument::Node element = parseValue(depth + 1);
                    if (element < 0)
                        return -1;
                    m_doc.m_values[size_t(node)].elements.push_back(element);
                    skipSpace();
                    if (m_pos < m_text.size() && m_text[m_pos] == ',') {
                        ++m_pos;
                        continue;
                    }
                    if (m_pos < m_text.size() && m_text[m_pos] == ']') {
                        ++m_pos;
                        break;
                    }
                    return -1;
                }
            }
        } else if (c == '"') {
            if (!skipString())
                return -1;
            node = add(JsonDocument::Type::String, begin);
        } else if (c == 't' || c == 'f') {
            if (!literal(c == 't' ? "true" : "false"))
                return -1;
            node = add(JsonDocument::Type::Bool, begin);
        } else if (c == 'n') {
            if (!literal("null"))
                return -1;
            node = add(JsonDocument::Type::Null, begin);
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            if (!skipNumber())
                return -1;
            node = add(JsonDocument::Type::Number, begin);
        } else {
            return -1;
        }
        m_doc.m_values[size_t(node)].end = m_pos;
        return node;
    }

    JsonDocument& m_doc;
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

std::optional<JsonDocument> JsonDocument::parse(const QByteArray& text)
{
    JsonDocument document;
    // Some answers escape an already escaped quote once too often.
    document.m_text = QByteArray(text).replace("\\\"\\\"", "\\\"");
    JsonParser parser(document);
    if (!parser.parseDocument())
        return std::nullopt;
    return document;
}

int JsonDocument::childCount(Node node) const
{
    if (node < 0)
        return 0;
    const Value& v = m_values[size_t(node)];
    return int(v.type == Type::Object ? v.members.size() : v.elements.size());
}

JsonDocument::Node JsonDocument::child(Node node, int index) const
{
    if (node < 0 || index < 0 || index >= childCount(node))
        return -1;
    const Value& v = m_values[size_t(node)];
    return v.type == Type::Object ? v.members[size_t(index)].second : v.elements[size_t(index)];
}

JsonDocument::Node JsonDocument::find(Node node, QStringView path) const
{
    if (path.startsWith(u'/')) {
        node = root();
        path = path.mid(1);
    }
    if (path.isEmpty())
        return node;
    for (QStringView segment : path.split(u'/')) {
        if (node < 0)
            return -1;
        const Value& v = m_values[size_t(node)];
        Node next = -1;
        if (v.type == Type::Object) {
            const QByteArray name = segment.toUtf8();
            for (const auto& [memberName, member] : v.members) {
                if (memberName == name) {
                    next = member;
                    break;
                }
            }
        } else if (v.type == Type::Array) {
            bool ok = false;
            const int index = segment.toInt(&ok);
            if (ok && index >= 0 && size_t(index) < v.elements.size())
                next = v.elements[size_t(index)];
        }
        node = next;
    }
    return node;
}

QByteArray JsonDocument::rawText(Node node) const
{
    const Value& v = m_values[size_t(node)];
    return m_text.mid(v.begin, v.end - v.begin);
}

QString JsonDocument::value(Node node, QStringView path, const QString& fallback, bool raw) const
{
    const Node member = find(node, path);
    if (member < 0)
        return fallback;
    if (raw)
        return type(member) == Type::Null ? fallback : QString::fromUtf8(rawText(member));
    if (type(member) != Type::String)
        return {};
    const Value& v = m_values[size_t(member)];
    return decodeJsonString(QByteArrayView(m_text).sliced(v.begin + 1, v.end - v.begin - 2));
}

QString decodeJsonString(QByteArrayView escaped)
{
    if (!escaped.contains('\\'))
        return QString::fromUtf8(escaped);
    QByteArray plain;
    plain.reserve(escaped.size());
    QString result;
    auto flush = [&] {
        result += QString::fromUtf8(plain);
        plain.clear();
    };
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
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
            bool ok = false;
            const ushort code =
                escaped.sliced(i + 1, std::min<qsizetype>(4, escaped.size() - i - 1)).toUShort(&ok, 16);
            if (ok && i + 4 < escaped.size()) {
                flush();
                result += QChar(code);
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
