// A desk report's JSON whose product lists are too long to be held in a QJsonDocument: the document
// holds everything else, those lists empty, and each list is written into its place as it is made.
#pragma once

#include <QByteArray>

#include <functional>
#include <initializer_list>
#include <utility>

class PieceWriter;

namespace JsonLists {

// Writes document, an indented QJsonDocument whose "products" object holds the named lists in this
// order, each list's items written by its function where the list opens.
bool WriteWithProductLists(const QByteArray &document, PieceWriter &out,
    std::initializer_list<std::pair<const char *, std::function<void()>>> lists);

} // namespace JsonLists
