#include "desk/jsonlists.h"

#include "core/piecewriter.h"

namespace JsonLists {

bool WriteWithProductLists(const QByteArray &document, PieceWriter &out,
    std::initializer_list<std::pair<const char *, std::function<void()>>> lists)
{
    // The lists in the order QJsonObject keeps its keys. A quote in a string value is escaped, so
    // each of these is the key and nothing else.
    int from = document.indexOf("\"products\": {");
    out.add(document.left(from));
    for (const auto &[key, writeItems] : lists) {
        const QByteArray opening = QByteArray("\"") + key + "\": [";
        const int at = document.indexOf(opening, from) + opening.size();
        out.add(document.mid(from, at - from));
        from = at;
        writeItems();
    }
    out.add(document.mid(from));
    return out.finish();
}

} // namespace JsonLists
