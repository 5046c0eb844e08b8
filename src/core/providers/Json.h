#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kelvo::providers {

// A parsed catalogue answer that keeps the text of every value as it was written, so that
// identifiers and numbers can be read back exactly ("raw"), not through a double.
class JsonDocument
{
public:
    enum class Type
    {
        Object,
        Array,
        String,
        Number,
        Bool,
        Null
    };
    using Node = int; // index of a value in the document; −1 is "none"

    // The answer after the one repair catalogue answers need; nullopt unless the root is an
    // object or an array and the whole text is valid.
    static std::optional<JsonDocument> parse(const QByteArray& text);

    Node root() const { return 0; }
    Type type(Node node) const { return m_values[size_t(node)].type; }
    int childCount(Node node) const;
    Node child(Node node, int index) const;
    // The value a slash-separated path selects from `node` ("data/seriesName",
    // "networks/0/name"); a leading "/" starts at the root. −1 when nothing is selected.
    Node find(Node node, QStringView path) const;

    // The member's value as text: raw gives its JSON text as written (null gives `fallback`);
    // otherwise a string gives its decoded value and any other value the empty text. A
    // member that is not there gives `fallback` either way.
    QString value(Node node, QStringView path, const QString& fallback = {}, bool raw = false) const;
    // The JSON text of a value, exactly as written.
    QByteArray rawText(Node node) const;

private:
    struct Value
    {
        Type type = Type::Null;
        qsizetype begin = 0;
        qsizetype end = 0;
        std::vector<std::pair<QByteArray, Node>> members; // objects: decoded name, value
        std::vector<Node> elements;                       // arrays
    };
    friend class JsonParser;

    QByteArray m_text;
    std::vector<Value> m_values;
};

// Decodes the inside of a JSON string: \b \f \n \r \t \v, \uXXXX, and any other escaped
// character taken literally.
QString decodeJsonString(QByteArrayView escaped);

} // namespace kelvo::providers
