// The JSON reader on arbitrary text: parsing, walking every value, and path access with
// decoded and raw values.
#include "FuzzSupport.h"
#include "providers/Json.h"

#include <QStringList>

#include <optional>

using namespace Qt::StringLiterals;
using kelvo::providers::JsonDocument;

namespace {

// Paths the catalogue clients ask for, and some that step through arrays and past the end.
const QStringList fixedPaths = {u"data"_s,
                                u"data/seriesName"_s,
                                u"data/0/id"_s,
                                u"links/next"_s,
                                u"networks/0/name"_s,
                                u"/results/0/id"_s,
                                u"show/id"_s,
                                u"externals/thetvdb"_s,
                                u"episodes/-1"_s,
                                u"0"_s,
                                u"/"_s,
                                u""_s,
                                u"a//b"_s,
                                u"99999999999999999"_s,
                                u"token"_s};

void readValue(const JsonDocument& document, JsonDocument::Node node, const QString& path)
{
    (void)document.value(document.root(), path);
    (void)document.value(document.root(), path, u"-"_s, true);
    (void)document.is(document.root(), path, document.type(node));
    if (document.find(document.root(), path) < 0)
        kelvo::fuzz::fail("a path built from the document selects nothing", path);
}

// Visits every value below `node`. Values that a path can reach (`path` is their parent's
// path with its "/", or nullopt) are read by that path from the root as well; member names
// with "/", escapes or broken UTF-8 cannot be spelled as a path exactly.
void walk(const JsonDocument& document, JsonDocument::Node node, const std::optional<QString>& path,
          int depth)
{
    (void)document.rawText(node);
    const int count = document.childCount(node);
    const bool object = document.type(node) == JsonDocument::Type::Object;
    for (int i = 0; i < count; ++i) {
        const JsonDocument::Node child = document.child(node, i);
        if (child < 0)
            kelvo::fuzz::fail("a child below the count is missing");
        std::optional<QString> childPath;
        if (path && !object) {
            childPath = *path + QString::number(i);
        } else if (path) {
            // The member name is the value just before the member's value.
            const QByteArray quoted = document.rawText(child - 1);
            const QByteArray name = quoted.mid(1, quoted.size() - 2);
            if (!name.isEmpty() && !name.contains('/') && !name.contains('\\') &&
                QString::fromUtf8(name).toUtf8() == name) {
                // Of members with the same name, a path selects the first.
                const JsonDocument::Node first = document.find(node, QString::fromUtf8(name));
                if (first < 0)
                    kelvo::fuzz::fail("a member is not found by its name", QString::fromUtf8(name));
                if (first == child)
                    childPath = *path + QString::fromUtf8(name);
            }
        }
        if (childPath && depth < 8)
            readValue(document, child, *childPath);
        if (depth < 64)
            walk(document, child, childPath ? std::optional<QString>(*childPath + u'/') : std::nullopt,
                 depth + 1);
    }
    if (document.child(node, count) >= 0)
        kelvo::fuzz::fail("a child past the count");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)kelvo::providers::decodeJsonString(text);
    const auto document = JsonDocument::parse(text);
    if (!document)
        return 0;
    const JsonDocument::Type rootType = document->type(document->root());
    if (rootType != JsonDocument::Type::Object && rootType != JsonDocument::Type::Array)
        kelvo::fuzz::fail("the root is neither an object nor an array");
    // The document keeps to a small multiple of its text.
    if (document->memoryUsed() > 16 * qsizetype(size) + 4096)
        kelvo::fuzz::fail("the document takes more memory than promised",
                          QString::number(document->memoryUsed()) + u" for "_s + QString::number(size));
    for (const QString& path : fixedPaths) {
        (void)document->value(document->root(), path);
        (void)document->value(document->root(), path, u"fallback"_s, true);
        (void)document->find(document->root(), path);
    }
    walk(*document, document->root(), QString(), 0);
    return 0;
}
