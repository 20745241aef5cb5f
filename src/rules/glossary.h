// German words for the element names of the payment, statement and
// status-report messages, as the findings and the description pane name them:
// "In der Anschrift fehlt der Ort <TwnNm>".
#pragma once
#include <string>
#include <string_view>

namespace valorix {

/// The German word for an element of the payment, statement and status-report messages and their
/// containers ("TwnNm" -> "Ort", "InstdAmt" -> "Betrag"), CP1252; empty where none is known.
std::string ElementWord(std::string_view localName);

}  // namespace valorix
