#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kelvo::providers {

// A parsed catalogue answer that keeps the text of every value as it was written, so that
// identifiers and numbers can be read back exactly ("raw"), not through a double.
//
// The values are a flat list in document order, 16 bytes each, that point into the text:
// the memory a document takes stays a small multiple of its text (at most about nine times
// for a text made only of one-digit numbers, well under twice for a catalogue answer),
// whatever the answer holds. Reading children in order is constant time per child.
// A document is read from one thread at a time.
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
    Type type(Node node) const;
    int childCount(Node node) const;
    Node child(Node node, int index) const;
    // The value a slash-separated path selects from `node` ("data/seriesName",
    // "networks/0/name"); a leading "/" starts at the root. −1 when nothing is selected.
    Node find(Node node, QStringView path) const;

    // Whether the value `path` selects is of `type`, or (with `orMissing`) not there: an
    // answer whose list is an object is not the answer that was asked for.
    bool is(Node node, QStringView path, Type type, bool orMissing = false) const
    {
        const Node member = find(node, path);
        return member < 0 ? orMissing : this->type(member) == type;
    }

    // The member's value as text: raw gives its JSON text as written (null gives `fallback`);
    // otherwise a string gives its decoded value and any other value the empty text. A
    // member that is not there gives `fallback` either way.
    QString value(Node node, QStringView path, const QString& fallback = {}, bool raw = false) const;
    // The JSON text of a value, exactly as written.
    QByteArray rawText(Node node) const;

    // Bytes held by the document: its text and its list of values.
    qsizetype memoryUsed() const;

private:
    struct Slot
    {
        quint32 begin = 0; // first character of the value
        quint32 end = 0;   // one past its last character
        quint32 next = 0;  // the slot after the value and everything inside it
        quint32 count = 0; // members or elements of an object or array
    };
    friend class JsonParser;

    // The member name slot or element slot where the children of `node` start, and the step
    // from one child to the next.
    Node firstChildSlot(Node node) const { return node + 1; }
    Node nextChildSlot(Node node, Node slot) const;
    Node valueOfChildSlot(Node node, Node slot) const;

    QByteArray m_text;
    std::vector<Slot> m_slots;
    // Where the last child() call ended, so that a loop over the children is linear.
    mutable Node m_cursorParent = -1;
    mutable int m_cursorIndex = 0;
    mutable Node m_cursorSlot = -1;
};

// Decodes the inside of a JSON string: \b \f \n \r \t \v, \uXXXX, and any other escaped
// character taken literally.
QString decodeJsonString(QByteArrayView escaped);

} // namespace kelvo::providers
