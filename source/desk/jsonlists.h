// A desk report's JSON whose product lists are too long to be held in a QJsonDocument: the document
// holds everything else, those lists empty, and each list is written into its place as it is made.
#pragma once

#include "core/piecewriter.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <initializer_list>
#include <utility>

namespace JsonLists {

// Writes document, an indented QJsonDocument whose "products" object holds the named lists in this
// order, each list's items written by its function where the list opens.
bool WriteWithProductLists(const QByteArray &document, PieceWriter &out,
    std::initializer_list<std::pair<const char *, std::function<void()>>> lists);

// A list's items, written where the document's empty array stands: in batches, each as
// QJsonDocument writes an array, made two levels deeper. itemJson makes one item's object.
template <typename Items, typename ItemJson>
void WriteItems(const Items &items, PieceWriter &out, ItemJson itemJson)
{
    constexpr int Batch = 1024;
    QJsonArray batch;
    bool first = true;
    auto write = [&] {
        out.add(first ? QByteArray("\n") : QByteArray(",\n"));
        out.add(PieceWriter::IndentedItems(QJsonDocument(batch).toJson(QJsonDocument::Indented), 3));
        batch = QJsonArray();
        first = false;
    };
    for (const auto &item : items) {
        if (!out.ok())
            return;
        batch.append(itemJson(item));
        if (batch.size() == Batch)
            write();
    }
    if (!batch.isEmpty())
        write();
}

} // namespace JsonLists
